// Prefab instances whose components are changed by "overrides", and prefab names as paths.
#include <gtest/gtest.h>

#include "support/Recorder.h"
#include "support/TestWorld.h"

using namespace ps;
using ps::test::Recorder;

namespace {

// A box with a lid that carries two recorders and a knob below it.
constexpr const char* kBox = R"({"name": "Box",
  "components": [{"type": "Recorder", "label": "box"}],
  "children": [
    {"name": "Lid", "components": [{"type": "Recorder", "label": "lid a"},
                                   {"type": "Recorder", "label": "lid b"}],
     "children": [{"name": "Knob", "components": [{"type": "Recorder", "label": "knob"}]}]}
  ]})";

// Every test gets the Box prefab on disk in its own world. A test that needs more prefabs writes
// them before it loads the scene that uses them.
class PrefabOverrideTest : public testing::Test {
protected:
    void SetUp() override {
        Recorder::Register();
        world.assets().Write("prefabs/Box.json", kBox);
    }
    // Counts only the recorders of the object, in component order. The call to at() throws on an
    // index that is too large, so a missing component fails the test instead of reading past the
    // end.
    static std::string Label(SceneObject& o, std::size_t index = 0) {
        return o.GetComponents<Recorder>().at(index)->label;
    }
    // The load error of a scene, or "".
    static std::string LoadError(const std::string& sceneJson,
                                 const std::string& outerPrefab = "") {
        // A world of its own keeps the fatal error of one case from showing up in the next. It has
        // its own asset folder too, so Box must be written again.
        test::TestWorld fresh;
        fresh.assets().Write("prefabs/Box.json", kBox);
        if (!outerPrefab.empty()) fresh.assets().Write("prefabs/Outer.json", outerPrefab);
        fresh.assets().Write("scenes/Bad.json", sceneJson);
        fresh.engine().LoadScene("Bad");
        // The error is read only after a frame has run.
        fresh.Step();
        return fresh.engine().fatalError().value_or("");
    }
    test::TestWorld world;
};

TEST_F(PrefabOverrideTest, AChildAddedToAnInstanceGoesWhereItsSiblingIndexSays) {
    world.assets().Write("prefabs/Shelf.json", R"({"name": "Shelf",
      "children": [{"name": "Back"}, {"name": "Front"}]})");
    // Children listed beside "prefab" are added to those of the template. Index 1 puts Middle
    // between Back at 0 and Front at 1. Without an index a child goes to the end, and 99 lies past
    // the end, so Far is appended too.
    world.LoadScene("Room", R"({"objects": [
      {"prefab": "Shelf", "name": "Placed", "children": [{"name": "Middle", "siblingIndex": 1}]},
      {"prefab": "Shelf", "name": "Appended", "children": [{"name": "Last"}, {"name": "Far", "siblingIndex": 99}]}
    ]})");
    // Each name is followed by a space, so the expected strings end with one.
    auto names = [&](const char* shelf) {
        std::string out;
        for (SceneObject* child : world.engine().FindObject(shelf)->children()) out += child->name() + " ";
        return out;
    };
    EXPECT_EQ(names("Placed"), "Back Middle Front ");
    EXPECT_EQ(names("Appended"), "Back Front Last Far ");
}

TEST_F(PrefabOverrideTest, OverridesReachComponentsAnywhereInTheInstanceAndOnlyThatInstance) {
    // An override finds its component in three steps: "object" is a path below the instance's
    // root, with the root itself when left out; "type" selects the components of that type;
    // "index" picks one of them, the first when left out. The other keys are fields to set, and
    // "enabled" is accepted among them.
    world.LoadScene("Room", R"({"objects": [
      {"prefab": "Box", "name": "Changed", "overrides": [
         {"type": "Recorder", "label": "changed box"},
         {"object": "Lid", "type": "Recorder", "index": 1, "label": "second lid"},
         {"object": "Lid/Knob", "type": "Recorder", "enabled": false}
      ]},
      {"prefab": "Box", "name": "Plain"}
    ]})");
    SceneObject& changed = *world.engine().FindObject("Changed");
    SceneObject& lid = *changed.FindChild("Lid");
    Recorder& knob = *changed.FindChild("Lid/Knob")->GetComponent<Recorder>();
    EXPECT_EQ(Label(changed), "changed box");
    EXPECT_EQ(Label(lid, 0), "lid a");
    EXPECT_EQ(Label(lid, 1), "second lid");
    EXPECT_FALSE(knob.enabled());
    // Only the listed fields change: the knob was switched off but kept the label from the prefab.
    EXPECT_EQ(knob.label, "knob");

    SceneObject& plain = *world.engine().FindObject("Plain");
    EXPECT_EQ(Label(plain), "box");
    EXPECT_EQ(Label(*plain.FindChild("Lid"), 1), "lid b");
    EXPECT_TRUE(plain.FindChild("Lid/Knob")->GetComponent<Recorder>()->enabled());
    // Load hands out the template that instances are copied from. If an override wrote to it, each
    // later instance of Box would inherit the change.
    SceneObject& templ = **world.engine().prefabs().Load("Box");
    EXPECT_EQ(Label(templ), "box");
}

TEST_F(PrefabOverrideTest, ReferencesInOverridesNameObjectsOfTheFileThatPlacesTheInstance) {
    // The id "anchor" exists in the scene file and not in Box.json, so the link can be resolved
    // only if ids are looked up in the file that holds the override. The instance has no name of
    // its own and is found below as "Box", the name in the prefab.
    world.LoadScene("Room", R"({"objects": [
      {"id": "anchor", "name": "Anchor", "components": [{"type": "Recorder", "label": "anchor"}]},
      {"prefab": "Box", "overrides": [{"object": "Lid/Knob", "type": "Recorder", "link": "anchor"}]}
    ]})");
    Recorder* anchor = world.engine().FindObject("Anchor")->GetComponent<Recorder>();
    Recorder* knob =
        world.engine().FindObject("Box")->FindChild("Lid/Knob")->GetComponent<Recorder>();
    // The id names an object, while the link ends up at the Recorder on that object.
    EXPECT_EQ(knob->link.get(), anchor);
}

TEST_F(PrefabOverrideTest, InstancesInsidePrefabsTakeOverridesAndTheOuterInstanceWins) {
    world.assets().Write("prefabs/Outer.json", R"({"name": "Outer", "children": [
      {"prefab": "Box", "name": "Inner", "overrides": [
         {"object": "Lid", "type": "Recorder", "label": "from outer"},
         {"object": "Lid/Knob", "type": "Recorder", "label": "knob from outer"}]}
    ]})");
    // The path starts below Outer's root, so it passes through the inner instance by the name
    // given to it there, Inner, and not by the prefab's name.
    world.LoadScene("Room", R"({"objects": [
      {"prefab": "Outer", "overrides": [{"object": "Inner/Lid/Knob", "type": "Recorder", "label": "knob from scene"}]}
    ]})");
    SceneObject& inner = *world.engine().FindObject("Outer")->FindChild("Inner");
    // Overrides are merged field by field: the scene says nothing about Lid, so the value from
    // Outer.json stays. Knob is set by both files, and the scene, being outermost, wins.
    EXPECT_EQ(Label(*inner.FindChild("Lid")), "from outer");
    EXPECT_EQ(Label(*inner.FindChild("Lid/Knob")), "knob from scene");
}

TEST_F(PrefabOverrideTest, BadOverridesNameTheFileAndTheField) {
    struct Case {
        const char* scene;
        const char* expected;
    };
    // Each case breaks one thing, and the expected text holds the path to the exact spot, such as
    // objects[0].overrides[0].label. Lid has two recorders, so index 2 is the first that does not
    // exist; that is reported at "type", since the number itself is well formed, while -1 is
    // reported at "index". An empty list of overrides is refused as well when the object is no
    // instance.
    const Case cases[] = {
        {R"({"objects": [{"name": "A", "overrides": []}]})",
         "scenes/Bad.json: objects[0].overrides: overrides change a prefab instance"},
        {R"({"objects": [{"prefab": "Box", "overrides": {"type": "Recorder"}}]})",
         "scenes/Bad.json: objects[0].overrides: expected an array of overrides"},
        {R"({"objects": [{"prefab": "Box", "overrides": [5]}]})",
         "scenes/Bad.json: objects[0].overrides[0]: expected {"},
        {R"({"objects": [{"prefab": "Box", "overrides": [{"object": "Lid/Nope", "type": "Recorder"}]}]})",
         "scenes/Bad.json: objects[0].overrides[0].object: prefab 'Box' has no object 'Lid/Nope'"},
        {R"({"objects": [{"prefab": "Box", "overrides": [{"object": "Lid"}]}]})",
         "scenes/Bad.json: objects[0].overrides[0].type: expected a component type name"},
        {R"({"objects": [{"prefab": "Box", "overrides": [{"type": "Nope"}]}]})",
         "scenes/Bad.json: objects[0].overrides[0].type: unknown component type 'Nope'"},
        {R"({"objects": [{"prefab": "Box", "overrides": [{"object": "Lid", "type": "Recorder", "index": 2}]}]})",
         "scenes/Bad.json: objects[0].overrides[0].type: object 'Lid' of prefab 'Box' has no "
         "Recorder number 2"},
        {R"({"objects": [{"prefab": "Box", "overrides": [{"object": "Lid", "type": "Recorder", "index": -1}]}]})",
         "scenes/Bad.json: objects[0].overrides[0].index: expected a component index"},
        {R"({"objects": [{"prefab": "Box", "overrides": [{"type": "Recorder", "colour": 1}]}]})",
         "scenes/Bad.json: objects[0].overrides[0].colour: 'Recorder' has no field 'colour'"},
        {R"({"objects": [{"prefab": "Box", "overrides": [{"type": "Recorder", "label": 5}]}]})",
         "scenes/Bad.json: objects[0].overrides[0].label: expected a string"},
        {R"({"objects": [{"prefab": "Box", "overrides": [{"type": "Recorder", "enabled": 1}]}]})",
         "scenes/Bad.json: objects[0].overrides[0].enabled: expected true or false"},
        {R"({"objects": [{"name": "A", "children": [{"prefab": "Box", "overrides": [
            {"object": "Lid/Knob", "type": "Recorder", "link": "ghost"}]}]}]})",
         "scenes/Bad.json: objects[0].children[0].overrides[0].link: no object with id 'ghost'"},
    };
    for (const Case& c : cases) {
        const std::string error = LoadError(c.scene);
        // Searches for a part of the message, so text around it may change without breaking the
        // test.
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
    }
    // Inside a prefab file the message names that file.
    const std::string error = LoadError(
        R"({"objects": [{"prefab": "Outer"}]})",
        R"({"name": "Outer", "children": [{"prefab": "Box", "overrides": [{"object": "Hinge", "type": "Recorder"}]}]})");
    // A prefab file has a single root object and no "objects" list, so the path begins at
    // children[0].
    EXPECT_NE(error.find("prefabs/Outer.json: children[0].overrides[0].object: prefab 'Box' has no "
                         "object 'Hinge'"),
              std::string::npos)
        << "got: " << error;
}

TEST_F(PrefabOverrideTest, PrefabNamesArePathsBelowThePrefabFolderOnly) {
    // A slash in the name is allowed as long as the result stays below the prefab folder.
    world.assets().Write("prefabs/levels/Small.json", R"({"name": "Small"})");
    EXPECT_TRUE(world.engine().prefabs().Load("levels/Small"));

    test::TempDir elsewhere;
    // The file really exists, so the refusal cannot be put down to a missing file. The name below
    // leaves out ".json", as prefab names do.
    elsewhere.Write("Outside.json", R"({"name": "Outside"})");
    const std::string outside = (elsewhere.path() / "Outside").string();
    for (const std::string& name :
         {outside, std::string("../scenes/Room"), std::string("levels/../../x")}) {
        auto loaded = world.engine().prefabs().Load(name);
        // Must be an ASSERT, because the next line reads the error, which is there only when the
        // load failed.
        ASSERT_FALSE(loaded) << name;
        EXPECT_NE(loaded.error().find("not a valid prefab name"), std::string::npos)
            << loaded.error();
    }
}

}  // namespace
