/*
 * Builds small rounds from JSON text and checks which level the registry switches on, how that
 * level counts its props down to one completion, and which props reach the fighters. LoadRound
 * also runs the scene's first frame: FakeRound subscribes to the registry and calls Init there, so
 * a level is already chosen when LoadRound returns. Tests then break props by hand and read the
 * count, the completions and the lines FakeChase wrote. Those lines sit in one static list shared
 * by the tests, which Reset clears along with building a new world.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "arena/Barrel.h"
#include "arena/Prop.h"
#include "contracts/IChaseTargets.h"
#include "game/RegisterGameTypes.h"
#include "persistence/GameKeys.h"
#include "platform/audio/SoundSystem.h"
#include "platform/prefs/PrefsStore.h"
#include "round/Kostil.h"
#include "round/Level.h"
#include "round/LevelsController.h"
#include "support/LogCapture.h"
#include "support/TestWorld.h"

namespace ps {
namespace {

// Every prop list handed to a fighter, in order, as "fighter: prop, prop, ...".
std::vector<std::string>& Handed() {
    static std::vector<std::string> lines;
    return lines;
}

// Stands in for a computer fighter's chase state.
class FakeChase : public Component, public IChaseTargets {
public:
    // Each name is preceded by its own space, so a fighter handed an empty list still leaves a
    // line, "Red:", which differs from no call at all.
    void SetProps(const std::vector<Prop*>& props) override {
        std::string line = object().name() + ":";
        for (Prop* p : props) line += " " + p->object().name();
        Handed().push_back(line);
    }
    static void Reflect(TypeBuilder<FakeChase>&) {}
};

// Sets the round up the way the round controller does: subscribes, then Init, at its onBegin.
class FakeRound : public Component {
public:
    Ref<LevelsController> _levels;
    int completions = 0;
    void onBegin() override {
        // The callback is stored in the registry's event, so it holds a Ref and checks it on each
        // call instead of capturing a bare this that could outlive the component.
        Ref<FakeRound> self(this);
        _levels->OnLevelComplete.Subscribe([self] {
            if (FakeRound* round = self.get()) ++round->completions;
        });
        // Init must follow Subscribe: it gives the level a copy of the handlers known by then, and
        // one added later is not called for that level.
        _levels->Init();
    }
    static void Reflect(TypeBuilder<FakeRound>& t) { t.Field("_levels", &FakeRound::_levels); }
};

class LevelTest : public testing::Test {
protected:
    void SetUp() override {
        // Scenes name their component types as text, so the game's types and both fakes have to be
        // registered before a scene is loaded.
        RegisterGameTypes();
        TypeRegistry::Global().Register<FakeChase>("FakeChase");
        TypeRegistry::Global().Register<FakeRound>("FakeRound");
        Reset();
    }
    // A fresh world (one per case of a table).
    void Reset() {
        Handed().clear();
        // Destroys the old world first. The assignment below would otherwise build the new world
        // while the old one was still alive.
        world.reset();
        world = std::make_unique<test::TestWorld>();
        // PropJson names this prefab as the destroy effect, and the "break" and "explosion" sounds
        // come from the clips loaded below. Both belong to the world, so each new one needs them
        // again.
        world->assets().Write("prefabs/Fx.json", R"({"name": "Fx"})");
        SoundOf(world->engine()).LoadClips(std::filesystem::path(PROPSTORM_ASSET_DIR) / "sounds");
    }

    // A prop without loot; a barrel when asked.
    static std::string PropJson(const std::string& name, bool barrel = false, bool active = true) {
        // The name doubles as the id, so a level's prop list can use plain names and
        // _lootContainer can point back at the same object. Names must therefore be unique within
        // a scene. A barrel is a full Prop with a Barrel component added.
        return R"({"id": ")" + name + R"(", "name": ")" + name + R"(", "active": )" +
               (active ? "true" : "false") +
               R"(, "components": [{"type": "Prop", "_lootContainer": ")" + name +
               R"(", "_destroySound": "break", "_destroyEffects": [{"prefab": "Fx"}]},
                  {"type": "LootContainer"})" +
               (barrel ? R"(, {"type": "Barrel", "_destroySound": "explosion"})" : "") + "]}";
    }
    // A level object (inactive, as the scene holds levels) with the given props as children.
    static std::string LevelJson(const std::string& id, const std::string& propsField,
                                 const std::string& children) {
        // propsField is a complete JSON array, while children is a comma-separated run of objects
        // without brackets; it may hold more props than the array lists.
        return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "active": false,
                   "components": [{"type": "Level", "_props": )" +
               propsField + R"(}],
                   "children": [)" +
               children + "]}";
    }
    // Pool, two fighters (one switched off), the round and the registry, then `objects`.
    void LoadRound(const std::string& levelsField, int testLevel, const std::string& objects) {
        // `objects` follows a comma, so it needs at least one object. A negative testLevel leaves
        // the choice to the stored level.
        world->LoadScene("Round", R"({"objects": [
          {"name": "Pool", "components": [{"type": "ObjectPooler"}]},
          {"name": "Red", "components": [{"type": "FakeChase"}]},
          {"name": "Blue", "active": false, "components": [{"type": "FakeChase"}]},
          {"id": "registry", "name": "Levels", "components": [{"type": "LevelsController",
             "_levels": )" + levelsField +
                                      R"(, "_testCurrentLevel": )" + std::to_string(testLevel) +
                                      R"(}]},
          {"name": "Round", "components": [{"type": "FakeRound", "_levels": "registry"}]},
          )" + objects + "]}");
    }
    // Finds switched-off objects too, but the name must exist and carry a Prop, as the result is
    // dereferenced unchecked.
    Prop& PropNamed(const std::string& name) {
        return *world->engine().FindObject(name, true)->GetComponent<Prop>();
    }
    LevelsController& registry() { return *world->engine().FindFirst<LevelsController>(); }
    FakeRound& round() { return *world->engine().FindFirst<FakeRound>(); }

    std::unique_ptr<test::TestWorld> world;
};

// The level lists five props, two of them barrels, and counts three.
TEST_F(LevelTest, ThreePropsAndTwoBarrelsCompleteOnceOnTheThirdProp) {
    LoadRound(R"(["one"])", 0,
              LevelJson("one", R"(["a", "b", "barrel 1", "c", "barrel 2"])",
                        PropJson("a") + "," + PropJson("b") + "," + PropJson("barrel 1", true) +
                            "," + PropJson("c") + "," + PropJson("barrel 2", true)));
    Level& level = *registry().currentLevel();
    EXPECT_TRUE(level.object().activeSelf());
    EXPECT_EQ(level.propsAmount(), 3);
    int raised = 0;
    level.OnPropsDestroy.Subscribe([&] { ++raised; });
    // Subscribed after Init: not part of the copy the level was given.
    int late = 0;
    registry().OnLevelComplete.Subscribe([&] { ++late; });

    // Barrels go first to show that breaking them leaves the count at 3. Then a and b bring it to
    // 1 without completing, and c brings it to 0.
    PropNamed("barrel 1").GetDamage();
    PropNamed("barrel 2").GetDamage();
    EXPECT_EQ(level.propsAmount(), 3);
    PropNamed("a").GetDamage();
    PropNamed("b").GetDamage();
    EXPECT_EQ(level.propsAmount(), 1);
    EXPECT_EQ(round().completions, 0);
    PropNamed("c").GetDamage();
    EXPECT_EQ(level.propsAmount(), 0);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(round().completions, 1);
    EXPECT_EQ(late, 0);
    // Hitting a prop that is already broken, and letting more frames pass, must not raise either
    // event a second time.
    PropNamed("c").GetDamage();
    world->Step(5);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(round().completions, 1);
}

TEST_F(LevelTest, TheTestIndexWinsOverTheStoredLevelWhichDefaultsToTheFirst) {
    struct Case {
        int testLevel;
        int stored;  // -1: nothing stored
        int expected;
    };
    // In order: nothing set gives level 0; a stored 2 is used; test index 4 beats the stored 2;
    // test index 0 beats the stored 3, so zero counts as a real index and only a negative one
    // means unset.
    for (const Case& c : {Case{-1, -1, 0}, Case{-1, 2, 2}, Case{4, 2, 4}, Case{0, 3, 0}}) {
        SCOPED_TRACE(testing::Message() << c.testLevel << " " << c.stored);
        Reset();
        // The level has to be stored before LoadRound, because the registry picks its level during
        // that call.
        if (c.stored >= 0) {
            ASSERT_TRUE(world->engine().prefs().SetInt(GameKeys::CURRENT_LEVEL, c.stored));
        }
        std::string levels;
        for (int i = 0; i < 5; ++i)
            levels += (i ? "," : "") + LevelJson("level " + std::to_string(i), "[]",
                                                 PropJson("p" + std::to_string(i)));
        LoadRound(R"(["level 0", "level 1", "level 2", "level 3", "level 4"])", c.testLevel,
                  levels);
        EXPECT_EQ(registry().LevelsAmount(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(world->engine().FindObject("level " + std::to_string(i), true)->activeSelf(),
                      i == c.expected);
        ASSERT_NE(registry().currentLevel(), nullptr);
        EXPECT_EQ(registry().currentLevel()->object().name(),
                  "level " + std::to_string(c.expected));
        // The fallback -1 matches the table's mark for nothing stored, so one comparison shows in
        // every case that choosing a level leaves the key as it was: 4 is played while 2 stays
        // stored.
        EXPECT_EQ(world->engine().prefs().GetInt(GameKeys::CURRENT_LEVEL, -1), c.stored);
    }
}

TEST_F(LevelTest, NoListMeansNoLevelsAndAnIndexOutsideTheListActivatesNothing) {
    test::LogCapture log;
    // With no test index and nothing stored the choice falls to level 0, which an empty list
    // doesn't have. The error names both numbers and the current level stays null.
    LoadRound("[]", -1, R"({"name": "Nothing"})");
    EXPECT_EQ(registry().LevelsAmount(), 0);
    EXPECT_EQ(registry().currentLevel(), nullptr);
    EXPECT_TRUE(log.HasError("level 0 is not in the list of 0 levels"));
    world->Step();
}

TEST_F(LevelTest, CountedPropsGoToActiveFightersOnlyAndAKostilHandsItsOwnFirst) {
    // The Kostil gathers at its creation, inactive props included; the level, starting later in
    // the same frame, hands over its counted props and so has the last word.
    LoadRound(R"(["one"])", 0,
              LevelJson("one", R"(["a", "b", "c"])",
                        PropJson("a") + "," + PropJson("barrel", true) + "," + PropJson("b") + "," +
                            PropJson("c")) +
                  R"(, {"name": "Extra", "components": [{"type": "Kostil"}], "children": [)" +
                  PropJson("x") + "," + PropJson("asleep", false, false) + "," +
                  PropJson("boom", true) + "]}");
    // Blue is switched off and gets no line. The barrel "boom" is left out of the Kostil's list
    // although "asleep", an inactive prop, is in it.
    EXPECT_EQ(Handed(), (std::vector<std::string>{"Red: x asleep", "Red: a b c"}));
}

// With nothing to count, neither the start nor a broken barrel may complete the level. The active
// fighter is still handed its empty list, once.
TEST_F(LevelTest, AnEmptyLevelNeverCompletes) {
    LoadRound(R"(["one"])", 0, LevelJson("one", "[]", PropJson("barrel", true)));
    EXPECT_EQ(registry().currentLevel()->propsAmount(), 0);
    PropNamed("barrel").GetDamage();
    world->Step(3);
    EXPECT_EQ(round().completions, 0);
    EXPECT_EQ(Handed(), (std::vector<std::string>{"Red:"}));
}

TEST_F(LevelTest, GetPropsCollectsActiveDescendantsInHierarchyOrderWithoutBarrels) {
    world->LoadScene("Authoring",
                     "{\"objects\": [" +
                         LevelJson("one", "[]",
                                   R"({"name": "Group", "children": [)" + PropJson("a") + "," +
                                       PropJson("asleep", false, false) + "]}," +
                                       PropJson("barrel", true) + "," + PropJson("b")) +
                         "]}");
    // No registry is loaded here, so the level stays switched off and the search has to include
    // inactive objects. GetProps still collects a and b, so the level's own state does not count
    // against its props; a comes first although it lies one group deeper.
    Level& level = *world->engine().FindFirst<Level>(true);
    level.GetProps();
    std::vector<std::string> names;
    for (const Ref<Prop>& p : level._props) names.push_back(p->object().name());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace ps
