/*
 * Checks how physics settings are read from JSON and what the physics world does with them. Parse
 * turns text into either settings or an error string, so most tests first assert which of the two
 * came back and then look at its content. The parameterised cases fix the wording of errors: the
 * file name first, then the path of the value at fault. The last two tests go through a whole test
 * world, once with a file that is refused and once with colliders and bodies built from a scene.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "support/LogCapture.h"

using namespace ps;
using namespace ps::test;

namespace {

TEST(PhysicsSettingsTest, ReadsGravityAndIgnoredPairsSymmetrically) {
    // Layers may be given by name or by number; the pair [11, 11] is checked below as Weapon
    // against itself.
    auto s = PhysicsSettings::Parse(
        R"({"gravity": [0, -20, 1], "ignore": [["Player", "Coin"], [11, 11]]})", "physics.json");
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->gravity, Vec3(0, -20, 1));
    EXPECT_FALSE(s->LayersCollide(Layer("Player"), Layer("Coin")));
    // The file lists the pair as Player, Coin only, yet the reverse order must be ignored as well.
    EXPECT_FALSE(s->LayersCollide(Layer("Coin"), Layer("Player")));
    EXPECT_FALSE(s->LayersCollide(Layer("Weapon"), Layer("Weapon")));
    EXPECT_TRUE(s->LayersCollide(Layer("Player"), Layer("Enemy")));
    // An empty object is a valid file: a missing gravity takes the default and is not an error.
    auto empty = PhysicsSettings::Parse("{}", "physics.json");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->gravity, Vec3(0, -9.81f, 0));
}

// Weapon and tornado volumes (layer Weapon) strike damage receivers: the player's fighter and the
// props. The shipped matrix leaves out the pairs nothing listens to and keeps those.
TEST(PhysicsSettingsTest, ShippedMatrixDropsOnlyWeaponPairsNothingUses) {
    const PhysicsSettings s =
        PhysicsSettings::Load(std::filesystem::path(PROPSTORM_ASSET_DIR) / "settings/physics.json");
    EXPECT_FALSE(s.LayersCollide(Layer("Weapon"), Layer("Weapon")));
    EXPECT_FALSE(s.LayersCollide(Layer("Weapon"), Layer("Enemy")));
    for (const char* target : {"Player", "Prop", "Default", "Ground", "Coin"})
        EXPECT_TRUE(s.LayersCollide(Layer("Weapon"), Layer(target))) << target;
    int ignored = 0;
    // Starting b at a visits each unordered pair once, self pairs included: 32 * 33 / 2 = 528
    // pairs. The two ignored ones are then exactly the Weapon pairs checked above, so any further
    // pair added to the shipped file fails here.
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b) ignored += !s.LayersCollide(a, b);
    EXPECT_EQ(ignored, 2);
}

struct BadFile {
    const char* text;
    const char* field;  // what the message must name after the file
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadFile. Without it a failing case would be shown as raw bytes.
void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.text;
}

class PhysicsSettingsErrorTest : public testing::TestWithParam<BadFile> {};

TEST_P(PhysicsSettingsErrorTest, NamesTheFileAndTheField) {
    auto s = PhysicsSettings::Parse(GetParam().text, "settings/physics.json");
    ASSERT_FALSE(s);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(s.error().rfind("settings/physics.json: ", 0), 0u) << s.error();
    EXPECT_NE(s.error().find(GetParam().field), std::string::npos) << s.error();
}

// Some cases differ only in which check catches them. 1e400 does not even fit a double and fails
// as a number, while 1e39 parses and then fails the range check. The first text is 21 characters
// long, so its error is at column 22, just past the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsSettingsErrorTest,
    testing::Values(BadFile{"{\"gravity\": [0, -9.81",
                            "line 1, column 22: gravity[2]: malformed JSON"},
                    BadFile{R"({"gravity": [0, 1e400, 0]})", "gravity[1]: number overflow"},
                    BadFile{R"({"gravity": [0, 1e39, 0]})",
                            "gravity[1]: expected a number from -10000 to 10000, found 1e+39"},
                    BadFile{"[1, 2]", "object"}, BadFile{R"({"gravity": [0, -9.81]})", "gravity"},
                    BadFile{R"({"gravity": [0, "down", 0]})", "gravity[1]"},
                    BadFile{R"({"ignore": {"Player": "Coin"}})", "ignore"},
                    BadFile{R"({"ignore": [["Player"]]})", "ignore[0]"},
                    BadFile{R"({"ignore": [["Player", "Coin"], ["Player", "Nowhere"]]})",
                            "ignore[1][1]: unknown layer \"Nowhere\""},
                    BadFile{R"({"ignore": [[40, "Coin"]]})", "ignore[0][0]"},
                    BadFile{R"({"gravty": [0, -9.81, 0]})", "gravty: unknown field"}));

// The value is never written out whole in a message: a deeply nested one is refused while
// parsing, a long one is cut.
TEST(PhysicsSettingsTest, NestedOrHugeValuesGiveShortMessages) {
    // The text before the first bracket is 12 characters long and the outer object is already
    // level 1. The 1024th bracket would therefore open level 1025, and it stands at column 12 +
    // 1024 = 1036, the column expected below.
    const std::string deep =
        "{\"gravity\": " + std::string(100'000, '[') + std::string(100'000, ']') + "}";
    auto nested = PhysicsSettings::Parse(deep, "settings/physics.json");
    ASSERT_FALSE(nested);
    EXPECT_NE(nested.error().find("settings/physics.json: line 1, column 1036: arrays and objects "
                                  "nested deeper than 1024 levels"),
              std::string::npos)
        << nested.error().substr(0, 300);

    // About a million characters, against a message that must stay under 300.
    const std::string name(1 << 20, 'n');
    auto longName = PhysicsSettings::Parse(R"({"ignore": [["Player", ")" + name + R"("]]})",
                                           "settings/physics.json");
    ASSERT_FALSE(longName);
    EXPECT_NE(longName.error().find("ignore[0][1]: unknown layer \"nnnn"), std::string::npos);
    EXPECT_LT(longName.error().size(), 300u);

    // Both of the first two elements are wrong; the message is expected to name the first, and to
    // describe the array by its item count instead of its content.
    auto wide = PhysicsSettings::Parse(R"({"gravity": [[1, 2, 3], {"a": 1}, 0]})", "physics.json");
    ASSERT_FALSE(wide);
    EXPECT_NE(wide.error().find(
                  "gravity[0]: expected a number from -10000 to 10000, found an array of 3 items"),
              std::string::npos)
        << wide.error();
}

TEST(PhysicsSettingsTest, ABadFileIsLoggedAndTheWorldUsesTheDefaults) {
    RegisterPhysicsTestTypes();
    TestWorld world;
    // Written before the first PhysicsWorld::Of call, and the log capture starts in between, so
    // the message checked below comes from that call.
    world.assets().Write("settings/physics.json",
                         R"({"gravity": [0, "down", 0], "ignore": [["Player", "Coin"]]})");
    LogCapture capture;
    PhysicsWorld& physics = PhysicsWorld::Of(world.engine());
    EXPECT_NE(capture.Text().find("physics.json: gravity[1]"), std::string::npos) << capture.Text();
    EXPECT_EQ(physics.gravity(), Vec3(0, -9.81f, 0));
    // The ignore list in the file is valid by itself, but one bad field rejects the whole file, so
    // the pair collides as it does by default.
    EXPECT_TRUE(physics.LayersCollide(Layer("Player"), Layer("Coin")));
}

TEST(PhysicsSettingsTest, ComponentsLoadFromSceneFiles) {
    // The scene names its components by type string, so the types are registered before it is
    // loaded.
    RegisterPhysicsTestTypes();
    TestWorld world;
    world.LoadScene("Arena", R"({"objects": [
      {"name": "Fighter", "layer": "Player", "position": [0, 1, 0], "components": [
        {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "direction": 1, "center": [0, 0.9, 0]},
        {"type": "Rigidbody", "mass": 70, "freezeRotation": true, "useGravity": false, "drag": 1.5}],
       "children": [{"name": "Weapon", "position": [0, 1, 1], "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [1, 1, 1.5]}]}]}]})");
    SceneObject* fighter = world.engine().FindObject("Fighter");
    ASSERT_TRUE(fighter);
    auto* capsule = fighter->GetComponent<CapsuleCollider>();
    auto* rb = fighter->GetComponent<Rigidbody>();
    ASSERT_TRUE(capsule && rb);
    EXPECT_FLOAT_EQ(capsule->height, 1.8f);
    EXPECT_EQ(capsule->center, Vec3(0, 0.9f, 0));
    EXPECT_FLOAT_EQ(rb->mass, 70.0f);
    EXPECT_TRUE(rb->freezeRotation);
    // Only the capsule counts as a shape of the body. The weapon's trigger box names the same body
    // as its attachedRigidbody further down, but is not in this list.
    EXPECT_EQ(rb->colliders().size(), 1u);
    auto* weapon = fighter->FindChild("Weapon")->GetComponent<BoxCollider>();
    EXPECT_TRUE(weapon->isTrigger && weapon->inWorld());
    EXPECT_EQ(weapon->attachedRigidbody(), rb);
    // The copy made by Instantiate carries the fields and joins the world.
    SceneObject& copy = world.engine().Instantiate(*fighter, {.position = Vec3(5, 1, 0)});
    // Again one collider: the copy's body has its own capsule and does not share the original's
    // list. The world then holds two bodies, one for each fighter.
    EXPECT_EQ(copy.GetComponent<Rigidbody>()->colliders().size(), 1u);
    EXPECT_EQ(PhysicsWorld::Of(world.engine()).bodyCount(), 2u);
}

}  // namespace
