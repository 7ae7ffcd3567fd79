// The inspector's editing model: live edits checked like a file's values, undo, and the write
// back into the scene or prefab file a component came from, in a temporary copy of an asset
// folder.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/registry/DataLimits.h"
#include "platform/scene/FieldEditor.h"
#include "support/TestWorld.h"

using namespace ps;

namespace {

// Holds the kinds of value the cases below edit: a number with a range, a flag, a string, a vector
// and an object reference. Everything is registered through Reflect, which is also how the editor
// finds a field by its name.
class Tuned : public Component {
public:
    float speed = 5;
    bool on = false;
    std::string label = "plain";
    Vec3 offset{0, 0, 0};
    Ref<SceneObject> target;
    static void Reflect(TypeBuilder<Tuned>& t) {
        // The range is what refuses 25 and -1 below, so edits that are meant to succeed must stay
        // within 0 to 20.
        t.Field("speed", &Tuned::speed).AtLeast(0).AtMost(20);
        t.Field("on", &Tuned::on);
        t.Field("label", &Tuned::label);
        t.Field("offset", &Tuned::offset).AtLeast(-limits::kDistance).AtMost(limits::kDistance);
        t.Field("target", &Tuned::target);
    }
};

// Binary mode keeps the line endings as they are on disk, so comparisons with the expected text
// are byte for byte.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Written as a person would: mixed layouts, a number with a fraction, keys in no sorted order.
constexpr const char* kArena = R"({
  "objects": [
    {
      "id": "gate",
      "name": "Gate",
      "components": [
        {"type": "Tuned", "speed": 5, "label": "gate"}
      ]
    },
    {
      "name": "Tower",
      "components": [
        {
          "type": "Tuned",
          "speed": 2.50,
          "target": "gate"
        }
      ]
    }
  ]
}
)";

// Gives each test its own world with Arena loaded and an editor on that world's engine. The editor
// is initialised from world, so world has to stay declared before it.
class FieldEditorTest : public testing::Test {
protected:
    // The type must be registered before the load, because the scene text names "Tuned" as a
    // component type.
    void SetUp() override {
        TypeRegistry::Global().Register<Tuned>("Tuned");
        world.LoadScene("Arena", kArena);
    }
    // Neither lookup is checked: the name must belong to a loaded object that has a Tuned.
    Tuned& Of(const char* name) { return *world.engine().FindObject(name)->GetComponent<Tuned>(); }
    std::filesystem::path Scene() const { return world.assets() / "scenes/Arena.json"; }
    // The named object's component in a fresh engine that loads the saved files.
    static float ReloadedSpeed(const test::TempDir& assets, const char* scene, const char* object) {
        test::TestWorld fresh;
        // Copying the folder into a second world makes the result depend on the files alone, not
        // on live values in the edited world. Without overwrite_existing the copy would throw on a
        // file the fresh folder already has.
        std::filesystem::copy(assets.path(), fresh.assets().path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        fresh.engine().LoadScene(scene);
        fresh.Step();
        // The part after << is evaluated only when the expectation fails, so the optional is read
        // only when it holds an error.
        EXPECT_FALSE(fresh.engine().fatalError()) << *fresh.engine().fatalError();
        return fresh.engine().FindObject(object)->GetComponent<Tuned>()->speed;
    }

    test::TestWorld world;
    FieldEditor editor{world.engine()};
};

TEST_F(FieldEditorTest, SavedEditsChangeOnlyTheirOwnTextAndReloadAsEdited) {
    ASSERT_EQ(editor.ApplyText(Of("Gate"), "speed", "12.5"), "");
    ASSERT_EQ(editor.Apply(Of("Gate"), "on", true), "");      // not in the file: added
    ASSERT_EQ(editor.ApplyText(Of("Tower"), "speed", "0.3"), "");
    ASSERT_EQ(editor.Apply(Of("Tower"), "offset", Json::array({1, 0.5, -2})), "");
    EXPECT_EQ(Of("Gate").speed, 12.5f);  // live at once
    // Counts edited fields over the whole editor: two on Gate and two on Tower.
    EXPECT_EQ(editor.unsaved(), 4u);

    const FieldEditor::SaveResult saved = editor.Save();
    EXPECT_TRUE(saved.errors.empty()) << saved.errors.front();
    // Both edited objects sit in the same file, so four edits still make one written file.
    EXPECT_EQ(saved.written, std::vector<std::string>{"scenes/Arena.json"});
    EXPECT_EQ(editor.unsaved(), 0u);

    std::string expected = kArena;
    // Replaces the first match in the expected text, and each call works on the result of the one
    // before. A failed ASSERT_NE leaves only the lambda, so the test then goes on with that text
    // unswapped.
    const auto swap = [&](const std::string& from, const std::string& to) {
        const auto at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    // A changed value is replaced where it stands, while a key the file did not have goes to the
    // end of its object. Gate's component is written on one line, so "on" joins that line.
    swap(R"("speed": 5, "label": "gate"})", R"("speed": 12.5, "label": "gate", "on": true})");
    // The file must get the short 0.3. The float widened to a double would print as
    // 0.30000001192..., which is not what was typed.
    swap(R"("speed": 2.50,)", R"("speed": 0.3,)");
    // Tower's component has a line for each key, so the added key gets its own line at the same
    // indent, and the former last line gains a comma.
    swap("\"target\": \"gate\"\n", "\"target\": \"gate\",\n          \"offset\": [1, 0.5, -2]\n");
    EXPECT_EQ(ReadText(Scene()), expected);
    // The backup holds the text from before the save, and no temporary file may be left beside it.
    EXPECT_EQ(ReadText(world.assets() / "scenes/Arena.json.bak"), kArena);
    EXPECT_FALSE(std::filesystem::exists(world.assets() / "scenes/Arena.json.tmp"));
    EXPECT_EQ(ReloadedSpeed(world.assets(), "Arena", "Tower"), 0.3f);

    // A second save of the same file expects the text it wrote itself.
    ASSERT_EQ(editor.ApplyText(Of("Gate"), "label", "north gate"), "");
    EXPECT_TRUE(editor.Save().errors.empty());
    EXPECT_NE(ReadText(Scene()).find(R"("label": "north gate")"), std::string::npos);
}

TEST_F(FieldEditorTest, RefusedEditsNameTheProblemAndChangeNothing) {
    // The message is the start of the expected error, not all of it. The "fast" case stops after
    // "column " because what follows is left open.
    struct Case {
        const char* field;
        const char* text;
        const char* message;
    } cases[] = {
        {"speed", "25", "speed: must be at most 20, found 25"},
        {"speed", "-1", "speed: must be at least 0, found -1"},
        {"speed", "fast", "speed: line 1, column "},
        {"on", "1", "on: expected true or false, found a number"},
        {"offset", "[1, 2]", "offset: expected an array of 3 numbers"},
        {"target", "\"nobody\"", "target: no object with id 'nobody'"},
        {"nothing", "1", "nothing: not a registered field of Tuned"},
    };
    for (const Case& c : cases) {
        const std::string error = editor.ApplyText(Of("Gate"), c.field, c.text);
        // rfind with position 0 tries only the very start of the string, so this is a "starts
        // with" test.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.field << " " << c.text << ": " << error;
    }
    EXPECT_EQ(Of("Gate").speed, 5.0f);
    // A refused edit must leave no trace: an undo step for it would make a later Undo appear to do
    // nothing.
    EXPECT_EQ(editor.undoDepth(), 0u);
    EXPECT_EQ(editor.unsaved(), 0u);
}

TEST_F(FieldEditorTest, UndoRestoresInOrderAndASaveAfterUndoWritesTheOldValue) {
    Tuned& gate = Of("Gate");
    Tuned& tower = Of("Tower");
    ASSERT_EQ(editor.Apply(gate, "speed", 7), "");
    // Merging folds 8 into the step that 7 began, so undoing it goes straight back to 5 and never
    // stops at 7.
    ASSERT_EQ(editor.Apply(gate, "speed", 8, /*merge=*/true), "");  // one drag, one step
    // Tower has no "id" in the scene text, so this reference could not be saved. It is replaced by
    // null before the save, and only the latest value of a field is written.
    ASSERT_EQ(editor.ApplyReference(tower, "target", world.engine().FindObject("Tower")), "");
    ASSERT_EQ(editor.ApplyReference(tower, "target", nullptr), "");
    // One merged speed step and two target steps.
    EXPECT_EQ(editor.undoDepth(), 3u);
    EXPECT_TRUE(editor.Save().errors.empty());
    EXPECT_NE(ReadText(Scene()).find(R"("target": null)"), std::string::npos);
    EXPECT_EQ(ReloadedSpeed(world.assets(), "Arena", "Gate"), 8.0f);

    // Saving does not clear the undo history. The steps run backwards: target from null to Tower,
    // then to Gate, then speed from 8 to 5.
    EXPECT_EQ(editor.Undo(), "");
    EXPECT_EQ(tower.target.get(), world.engine().FindObject("Tower"));
    EXPECT_EQ(editor.Undo(), "");
    EXPECT_EQ(tower.target.get(), world.engine().FindObject("Gate"));
    EXPECT_EQ(editor.Undo(), "");
    EXPECT_EQ(gate.speed, 5.0f);
    EXPECT_EQ(editor.Undo(), "nothing to undo");

    // The file now holds speed 8 and a null target, so the undone values count as changes to
    // write, and the text ends up exactly as it began.
    EXPECT_TRUE(editor.Save().written == std::vector<std::string>{"scenes/Arena.json"});
    EXPECT_EQ(ReadText(Scene()), kArena);
}

TEST_F(FieldEditorTest, AFileChangedOnDiskIsNotOverwritten) {
    ASSERT_EQ(editor.Apply(Of("Gate"), "speed", 9), "");
    // One extra newline is enough: the check is on the file's text, not on what the JSON means.
    const std::string theirs = std::string(kArena) + "\n";
    world.assets().Write("scenes/Arena.json", theirs);
    const FieldEditor::SaveResult saved = editor.Save();
    ASSERT_EQ(saved.errors.size(), 1u);
    EXPECT_EQ(saved.errors[0],
              "scenes/Arena.json: not saved: the file changed on disk since it was loaded; "
              "reload it first");
    EXPECT_EQ(ReadText(Scene()), theirs);
    // The refusal comes before anything is touched, so not even a backup appears.
    EXPECT_FALSE(std::filesystem::exists(world.assets() / "scenes/Arena.json.bak"));
    EXPECT_EQ(editor.unsaved(), 1u);  // still there for after a reload
}

TEST_F(FieldEditorTest, WhatTheFileCannotSayIsNotSaved) {
    SceneObject& made = world.Create("Made");
    Tuned& added = made.AddComponent<Tuned>();
    ASSERT_EQ(editor.Apply(added, "speed", 3), "");
    // Tower exists and is live, so the edit itself is accepted; the missing "id" matters only when
    // the reference has to be written as text.
    ASSERT_EQ(editor.ApplyReference(Of("Tower"), "target", world.engine().FindObject("Tower")), "");
    const FieldEditor::SaveResult saved = editor.Save();
    ASSERT_EQ(saved.errors.size(), 2u);
    EXPECT_EQ(saved.errors[0], "Made/Tuned.speed: no entry in a file to save into (added at run time, or hidden by a namesake); not saved");
    EXPECT_EQ(saved.errors[1],
              "scenes/Arena.json: not saved: Tower/Tuned.target: 'Tower' has no \"id\" in "
              "scenes/Arena.json; give it one to save a reference to it");
    // The scene's only pending edit cannot be written, so the file is left as it was.
    EXPECT_TRUE(saved.written.empty());
    EXPECT_EQ(ReadText(Scene()), kArena);
}

// Edits of what a prefab template made go to the instance's overrides in the file that places
// it; copies made at run time, which have no such entry, go to the prefab file.
TEST_F(FieldEditorTest, PrefabInstancesSaveIntoTheirOverridesAndRunTimeCopiesIntoThePrefab) {
    const std::string box = R"({"name": "Box",
  "components": [{"type": "Tuned", "speed": 1}],
  "children": [{"name": "Lid", "components": [{"type": "Tuned", "speed": 2}, {"type": "Tuned"}]}]
}
)";
    world.assets().Write("prefabs/Box.json", box);
    const std::string room = R"({"objects": [
  {"prefab": "Box", "name": "Left", "overrides": [{"object": "Lid", "type": "Tuned", "speed": 3}]},
  {"prefab": "Box", "name": "Right"}
]}
)";
    world.LoadScene("Room", room);
    SceneObject& left = *world.engine().FindObject("Left");
    SceneObject& right = *world.engine().FindObject("Right");
    // Left already has an override for the first Tuned on Lid, so its 3 becomes 4 in place.
    ASSERT_EQ(editor.Apply(*left.FindChild("Lid")->GetComponent<Tuned>(), "speed", 4), "");
    // The second Tuned on the same Lid has no override yet. Its new entry needs "index": 1, since
    // object and type alone would mean the first one.
    ASSERT_EQ(editor.Apply(*left.FindChild("Lid")->GetComponents<Tuned>()[1], "speed", 6), "");
    // Right has no overrides at all, so the whole array is added. The component is on the
    // instance's top object, so the entry carries no "object".
    ASSERT_EQ(editor.Apply(*right.GetComponent<Tuned>(), "speed", 5), "");
    auto prefab = world.engine().prefabs().Load("Box");
    ASSERT_TRUE(prefab);
    // Made by code, this copy has no entry in a scene file; its edit changes the prefab's own
    // speed from 1 to 7.
    Tuned& copied = *world.engine().Instantiate(**prefab).GetComponent<Tuned>();
    ASSERT_EQ(editor.Apply(copied, "speed", 7), "");

    const FieldEditor::SaveResult saved = editor.Save();
    EXPECT_TRUE(saved.errors.empty()) << saved.errors.front();
    EXPECT_EQ(ReadText(world.assets() / "scenes/Room.json"), R"({"objects": [
  {"prefab": "Box", "name": "Left", "overrides": [{"object": "Lid", "type": "Tuned", "speed": 4}, {"object": "Lid", "type": "Tuned", "index": 1, "speed": 6}]},
  {"prefab": "Box", "name": "Right", "overrides": [{"type": "Tuned", "speed": 5}]}
]}
)");
    EXPECT_EQ(ReadText(world.assets() / "prefabs/Box.json"),
              R"({"name": "Box",
  "components": [{"type": "Tuned", "speed": 7}],
  "children": [{"name": "Lid", "components": [{"type": "Tuned", "speed": 2}, {"type": "Tuned"}]}]
}
)");
    // The prefab now says 7, but Right's override of 5 still wins on reload.
    EXPECT_EQ(ReloadedSpeed(world.assets(), "Room", "Right"), 5.0f);
}

// A prefab inside a prefab: the override goes to the file the scene loaded, by the object's
// path below the outermost instance, and the inner prefab's own override is left alone.
TEST_F(FieldEditorTest, APrefabInsideAPrefabSavesIntoTheOutermostInstance) {
    world.assets().Write("prefabs/Box.json", R"({"name": "Box",
  "children": [{"name": "Lid", "components": [{"type": "Tuned", "speed": 2}]}]})");
    const std::string shelf = R"({"name": "Shelf", "children": [
  {"prefab": "Box", "name": "Top", "overrides": [{"object": "Lid", "type": "Tuned", "speed": 3}]}
]})";
    world.assets().Write("prefabs/Shelf.json", shelf);
    world.LoadScene("Store", R"({"objects": [{"prefab": "Shelf", "name": "Wall"}]})");
    SceneObject* lid = world.engine().FindObject("Wall")->FindChild("Top/Lid");
    ASSERT_NE(lid, nullptr);
    // Three values meet here: Box says 2, Shelf overrides it with 3, and the edit must add 9 in
    // Store above both.
    ASSERT_EQ(editor.Apply(*lid->GetComponent<Tuned>(), "speed", 9), "");
    EXPECT_TRUE(editor.Save().errors.empty());
    EXPECT_EQ(ReadText(world.assets() / "scenes/Store.json"),
              R"({"objects": [{"prefab": "Shelf", "name": "Wall", "overrides": [{"object": "Top/Lid", "type": "Tuned", "speed": 9}]}]})");
    EXPECT_EQ(ReadText(world.assets() / "prefabs/Shelf.json"), shelf);

    // ReloadedSpeed reads a component on an object found by name; here the component is on a
    // descendant reached by path, so the reload is spelled out.
    test::TestWorld fresh;
    std::filesystem::copy(world.assets().path(), fresh.assets().path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    fresh.engine().LoadScene("Store");
    fresh.Step();
    EXPECT_EQ(fresh.engine().FindObject("Wall")->FindChild("Top/Lid")->GetComponent<Tuned>()->speed, 9.0f);
}

}  // namespace
