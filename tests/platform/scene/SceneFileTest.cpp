/*
 * Runs the engine against small JSON scene and prefab files written into a test world's asset
 * folder, then checks the objects that result or the error that is reported. Well-formed scenes
 * are checked for hierarchy, transforms, prefab copies and links between components. Broken ones
 * must yield a message naming the file and the field, and must leave the running scene alone.
 * Background loads are driven frame by frame through the operation object, whose progress,
 * activation flag and error are read between steps. A load is requested first, and the world is
 * stepped before its outcome is checked.
 */
#include <gtest/gtest.h>

#include "platform/scene/SceneLoadOperation.h"
#include "support/Recorder.h"
#include "support/TestWorld.h"

using namespace ps;
using ps::test::Recorder;

namespace {

class SceneFileTest : public testing::Test {
protected:
    void SetUp() override { Recorder::Register(); }
    // Returns the fatal error left by loading the given text as scene "Bad", or an empty string
    // when the engine reports none. The request and the frame that follows both come before the
    // error is read.
    std::string LoadError(const std::string& json) {
        world.assets().Write("scenes/Bad.json", json);
        world.engine().LoadScene("Bad");
        world.Step();
        return world.engine().fatalError().value_or("");
    }
    test::TestWorld world;
};

TEST_F(SceneFileTest, BuildsHierarchyTransformsAndReferences) {
    world.assets().Write("prefabs/Marker.json", R"({"name": "Marker", "tag": "Finish",
        "components": [{"type": "Recorder", "label": "marker"}]})");
    // The root's link names the id "leaf", which is defined further down in the same text, so a
    // reference may point forward to an object not yet read. The third object takes its tag and
    // its Recorder from the prefab, while the name and position given here replace the prefab's
    // own.
    world.LoadScene("Good", R"({"objects": [
      {"id": "root", "name": "Root", "position": [1, 0, 0], "rotation": [0, 90, 0], "layer": "Player",
       "components": [{"type": "Recorder", "label": "root", "link": "leaf"}],
       "children": [
         {"id": "leaf", "name": "Leaf", "position": [0, 0, 1], "active": false,
          "components": [{"type": "Recorder", "label": "leaf", "enabled": false}]},
         {"prefab": "Marker", "name": "MarkerCopy", "position": [0, 2, 0]}
       ]}
    ]})");
    SceneObject* root = world.engine().FindObject("Root");
    ASSERT_NE(root, nullptr);
    // The file gives the layer by name; "Player" must come out as number 8.
    EXPECT_EQ(root->layer(), 8);
    ASSERT_EQ(root->children().size(), 2u);
    SceneObject* leaf = root->children()[0];
    EXPECT_FALSE(leaf->activeSelf());
    // A component that is disabled, on an object that is inactive, is still found by GetComponent.
    EXPECT_FALSE(leaf->GetComponent<Recorder>()->enabled());
    EXPECT_EQ(root->GetComponent<Recorder>()->link, leaf->GetComponent<Recorder>());
    const Vec3 p = leaf->position();  // (0,0,1) turned 90 degrees about y, then moved by (1,0,0)
    EXPECT_NEAR(p.x, 2.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    SceneObject* marker = root->children()[1];
    EXPECT_EQ(marker->name(), "MarkerCopy");
    EXPECT_TRUE(marker->CompareTag("Finish"));
    EXPECT_EQ(marker->GetComponent<Recorder>()->label, "marker");
}

TEST_F(SceneFileTest, ErrorsNameTheFileAndTheField) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // Each expected text is the path to the offending field, written as nested indices, and then
    // the reason. For malformed JSON there is a position too: in the trailing comma case column 30
    // is the closing bracket, and the path says objects[1] because the comma has already announced
    // a second element.
    const Case cases[] = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "label": 5}]}]})",
         "scenes/Bad.json: objects[0].components[0].label: expected a string"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "scenes/Bad.json: objects[0].components[0].type: unknown component type 'Nope'"},
        {R"({"objects": [{"name": "A", "children": [{"components": [{"type": "Recorder", "colour": 1}]}]}]})",
         "scenes/Bad.json: objects[0].children[0].components[0].colour: 'Recorder' has no field 'colour'"},
        {R"({"objects": [{"components": [{"type": "Recorder", "link": "ghost"}]}]})",
         "scenes/Bad.json: objects[0].components[0].link: no object with id 'ghost'"},
        {R"({"objects": [{"position": [1, 2]}]})", "scenes/Bad.json: objects[0].position: expected an array of 3"},
        {R"({"objects": [{"prefab": "Missing"}]})", "prefabs/Missing.json: cannot open"},
        {R"({"objects": [{"layer": 40}]})", "scenes/Bad.json: objects[0].layer: expected a layer number"},
        {R"({"objects": [{"siblingIndex": -1}]})", "scenes/Bad.json: objects[0].siblingIndex: expected a whole number"},
        {R"({"objects": [ {"name": "A"}, ]})",
         "scenes/Bad.json: line 1, column 30: objects[1]: malformed JSON: syntax error"},
        {R"({"objects": [{"name": "A", "colour": 1}]})", "scenes/Bad.json: objects[0].colour: unknown object field"},
    };
    // A new world for each case keeps the fatal error of one from satisfying the check of the
    // next.
    for (const Case& c : cases) {
        test::TestWorld fresh;
        fresh.assets().Write("scenes/Bad.json", c.json);
        fresh.engine().LoadScene("Bad");
        fresh.Step();
        ASSERT_TRUE(fresh.engine().fatalError()) << c.json;
        // A substring search, so the engine may put more text around the expected part.
        EXPECT_NE(fresh.engine().fatalError()->find(c.expected), std::string::npos)
            << "got: " << *fresh.engine().fatalError();
    }
}

TEST_F(SceneFileTest, AFolderInPlaceOfTheFileIsAnError) {
    // The path exists but is a directory, so the message is "cannot read" and not the "cannot
    // open" that a missing prefab gives.
    std::filesystem::create_directories(world.assets().path() / "scenes" / "Folder.json");
    world.engine().LoadScene("Folder");
    world.Step();
    ASSERT_TRUE(world.engine().fatalError());
    EXPECT_NE(world.engine().fatalError()->find("scenes/Folder.json: cannot read"),
              std::string::npos)
        << *world.engine().fatalError();
}

TEST_F(SceneFileTest, FailedLoadKeepsTheCurrentScene) {
    world.LoadScene("Good", R"({"objects": [{"name": "Keeper"}]})");
    // The root key is present but holds a number where a list belongs. The load must fail before
    // the current scene is given up, so Keeper is still there.
    EXPECT_FALSE(LoadError(R"({"objects": 3})").empty());
    EXPECT_NE(world.engine().FindObject("Keeper"), nullptr);
}

TEST_F(SceneFileTest, BackgroundLoadWaitsAtNinetyPercentUntilActivationIsAllowed) {
    std::string objects;
    // Builds 600 objects named O0 to O599, with a comma before each one but the first so that the
    // list stays valid JSON.
    for (int i = 0; i < 600; ++i)
        objects += std::string(i ? "," : "") + R"({"name": "O)" + std::to_string(i) +
                   R"(", "components": [{"type": "Recorder"}]})";
    world.assets().Write("scenes/Big.json", "{\"objects\": [" + objects + "]}");
    world.LoadScene("Small", R"({"objects": [{"name": "Old"}]})");

    auto op = world.engine().LoadSceneAsync("Big");
    // Set before the first step, or the load could activate the new scene while the loop below is
    // still watching its progress.
    op->allowSceneActivation = false;
    float last = 0.0f;
    // The limit of 200 frames turns a stalled load into a failed check and not a hang. Progress
    // may stand still between frames but must not go back.
    for (int i = 0; i < 200 && op->progress() < 0.9f; ++i) {
        world.Step();
        EXPECT_GE(op->progress(), last);
        last = op->progress();
    }
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    // Further frames must not push the load past its waiting point while activation is held back.
    world.Step(5);
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(world.engine().FindObject("Old"), nullptr);  // still the old scene
    EXPECT_EQ(world.engine().FindObject("O0"), nullptr);

    op->allowSceneActivation = true;
    // One frame is enough for the swap: the old scene's object is gone and all 600 Recorders are
    // present.
    world.Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(world.engine().FindObject("Old"), nullptr);
    EXPECT_EQ(world.engine().FindAll<Recorder>().size(), 600u);
    EXPECT_EQ(world.engine().activeScene().name(), "Big");
}

TEST_F(SceneFileTest, BackgroundLoadOfAMissingSceneFails) {
    auto op = world.engine().LoadSceneAsync("Nowhere");
    // The failure is reported on the operation itself and may take several frames to show, so the
    // loop polls for it up to a limit.
    for (int i = 0; i < 100 && !op->failed(); ++i) world.Step();
    EXPECT_TRUE(op->failed());
    EXPECT_NE(op->error().find("scenes/Nowhere.json"), std::string::npos);
}

}  // namespace
