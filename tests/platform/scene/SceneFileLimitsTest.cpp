// What a scene or prefab file may ask for: numbers that overflow, counts that would freeze the
// game, nesting that would overflow the stack. Every case is refused at load with the file and
// the field named, and the scene that was running stays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/RegisterGameTypes.h"
#include "support/TestWorld.h"

using namespace ps;

namespace {

// Writes scene files that go just or far past a limit, loads each and looks for the expected part
// of the engine's error. Files at the limit are loaded too, so that a limit cannot become stricter
// unnoticed.
class SceneFileLimitsTest : public testing::Test {
protected:
    // The cases name game components such as LinesPool and CameraFollow. Unregistered, they would
    // be refused for an unknown type instead of the value under test.
    void SetUp() override { RegisterGameTypes(); }

    // The load error of `json` as scene "Bad", in a fresh world each time.
    static std::string LoadError(const std::string& json) {
        test::TestWorld world;
        world.assets().Write("scenes/Bad.json", json);
        world.engine().LoadScene("Bad");
        world.Step();
        // A file that loads gives an empty string, which contains none of the expected texts, so a
        // value wrongly accepted fails the test.
        return world.engine().fatalError().value_or("");
    }
};

// One component of `type` with `fields` (the inside of its JSON object).
std::string WithComponent(const std::string& type, const std::string& fields) {
    return R"({"objects": [{"name": "A", "components": [{"type": ")" + type + "\", " + fields +
           "}]}]}";
}

struct Case {
    std::string json;
    const char* expected;  // part of the message
};

// Looks for the expected part anywhere in the error. The input is cut to 200 characters in the
// failure output, as some cases carry a megabyte.
void ExpectRefused(const Case& c, const std::string& error) {
    EXPECT_NE(error.find(c.expected), std::string::npos)
        << "input: " << c.json.substr(0, 200) << "\ngot: " << error;
}

TEST_F(SceneFileLimitsTest, ValuesBeyondTheirTypeAreRefusedWithTheFileAndField) {
    // The 1e400 file appears twice because a case checks one part of the message: once the line,
    // once the field. 1e39 fits a double but is over the largest float, about 3.4e38. The integers
    // are picked to look valid if cut short: 4294967297 is 2^32 + 1 and would become layer 1, and
    // 18446744073709551615 is 2^64 - 1 and would become -1 as a signed number.
    const Case cases[] = {
        // Beyond a double: the parser's own error, with the line and the field.
        {"{\"objects\": [{\"name\": \"A\",\n  \"position\": [0, 1e400, 0]}]}",
         "scenes/Bad.json: line 2, column"},
        {"{\"objects\": [{\"name\": \"A\",\n  \"position\": [0, 1e400, 0]}]}",
         "objects[0].position[1]: number overflow"},
        // Finite as a double, infinite as a float.
        {R"({"objects": [{"position": {"x": 1e39, "y": 0, "z": 0}}]})", "objects[0].position"},
        {R"({"objects": [{"rotation": {"x": 1e39, "y": 0, "z": 0}}]})", "objects[0].rotation"},
        {R"({"objects": [{"scale": [1, 1e39, 1]}]})", "objects[0].scale"},
        // Integers that do not fit: never truncated or wrapped.
        {R"({"objects": [{"layer": 4294967297}]})", "objects[0].layer: expected a layer number"},
        {R"({"objects": [{"layer": 18446744073709551615}]})", "objects[0].layer"},
        {WithComponent("Canvas", R"("sortOrder": 18446744073709551615)"),
         "objects[0].components[0].sortOrder: integer 18446744073709551615 is out of range"},
        {WithComponent("MeleeWeapon", R"("_layerMask": [4294967297])"),
         "objects[0].components[0]._layerMask: a layer is a number from 0 to 31"},
        // Enumerations: only listed values, by name or by number.
        {WithComponent("MeshRenderer", R"("mesh": 200)"),
         "objects[0].components[0].mesh: value 200 is not one of Box = 0"},
        {WithComponent("MeshRenderer", R"("mesh": -1)"), "components[0].mesh: value -1"},
        {WithComponent("CameraFollow", R"("_animType": 200)"),
         "components[0]._animType: value 200"},
        {WithComponent("Label", R"("alignment": "Sideways")"),
         "components[0].alignment: unknown value 'Sideways' (UpperLeft = 0"},
    };
    // Each case gets a world of its own, so no error can carry over from the one before.
    for (const Case& c : cases) ExpectRefused(c, LoadError(c.json));
}

TEST_F(SceneFileLimitsTest, CountsSizesAndDurationsHaveUpperLimits) {
    // These values all fit their types, so only the limits on the fields can refuse them. Some sit
    // close to the edge, such as 1001 copies where 1000 are allowed or a direction of 3 where 2 is
    // the last. Others are huge, to show that the comparison itself holds for them. For vectors
    // and lists the message also has to say that the rule is for each number, or which item broke
    // it.
    const Case cases[] = {
        {WithComponent("LinesPool", R"("m_amountToPool": 2000000000)"),
         "objects[0].components[0].m_amountToPool: must be at most 1000, found 2000000000"},
        {WithComponent("ObjectPooler", R"("itemsToPool": [{"amountToPool": 1001}])"),
         "objects[0].components[0].itemsToPool: [0]: amountToPool: must be at most 1000"},
        {WithComponent("TimeDestroyer", R"("_time": 1e30)"), "_time: must be at most 3600"},
        {WithComponent("CameraFollow", R"("_returnDelay": 4000)"), "_returnDelay: must be at most"},
        {WithComponent("CameraFollow", R"("_offset": [0, 1e30, 0])"),
         "_offset: each number must be at most 1000000"},
        {WithComponent("SphereCollider", R"("radius": 1e38)"), "radius: must be at most 10000"},
        {WithComponent("BoxCollider", R"("size": [1, 1, 1e38])"),
         "size: each number must be at most"},
        {WithComponent("BoxCollider", R"("size": {"x": 1, "y": -2, "z": 1})"),
         "size: each number must be at least 0"},
        {WithComponent("CapsuleCollider", R"("direction": 3)"), "direction: must be at most 2"},
        {WithComponent("Rigidbody", R"("mass": 1e38)"), "mass: must be at most 1000000"},
        {WithComponent("Animator", R"("speed": 1e9)"), "speed: must be at most 100"},
        {WithComponent("UiGroup", R"("alpha": 2)"), "alpha: must be at most 1"},
        {WithComponent("Label", R"("fontSize": 1e30)"), "fontSize: must be at most 100000"},
        {WithComponent("Label", R"("color": [1, 0.5, 300])"),
         "color: each channel is a number from 0 to 1"},
        {R"({"objects": [{"position": [0, 2e6, 0]}]})",
         "objects[0].position: each number must be at most"},
        {R"({"objects": [{"scale": [0, 0, -2e4]}]})",
         "objects[0].scale: each number must be at least"},
    };
    for (const Case& c : cases) ExpectRefused(c, LoadError(c.json));
}

TEST_F(SceneFileLimitsTest, APoolerFillsAtMostSixtyFourTemplates) {
    std::string items;
    // Builds 65 items, one too many, with a comma before each but the first. Each asks for a
    // single copy, so the number of items is the only thing to refuse.
    for (int i = 0; i < 65; ++i) items += std::string(i ? "," : "") + R"({"amountToPool": 1})";
    const std::string error =
        LoadError(WithComponent("ObjectPooler", "\"itemsToPool\": [" + items + "]"));
    EXPECT_NE(error.find("components[0].itemsToPool: at most 64 items, found 65"),
              std::string::npos)
        << error;
}

TEST_F(SceneFileLimitsTest, ValuesAtTheLimitsLoad) {
    test::TestWorld world;
    // The other side of the cases above: layer 31, positions of 1e6 in both directions, a scale of
    // 1e4, 3600 seconds, 1000 copies and the lowest 32-bit integer must all load. A limit compared
    // with "less than" instead of "at most" would fail here.
    world.LoadScene("Edge", R"({"objects": [
        {"name": "A", "layer": 31, "position": {"x": 1e6, "y": -1e6, "z": 0},
         "rotation": [3e38, 3e38, 3e38, 3e38], "scale": [1e4, 1, 1],
         "components": [{"type": "TimeDestroyer", "_time": 3600},
                        {"type": "LinesPool", "m_amountToPool": 1000},
                        {"type": "MeshRenderer", "mesh": 5},
                        {"type": "Canvas", "sortOrder": -2147483648}]}]})");
    ASSERT_FALSE(world.engine().fatalError()) << *world.engine().fatalError();
    SceneObject* a = world.engine().FindObject("A");
    // Must stop the test on failure, since the object is used right below.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->layer(), 31);
    // A quaternion of huge components is still a unit rotation, not a zero one.
    const Quat q = a->localRotation();
    // Squaring 3e38 overflows a float to infinity, and dividing by that would give a rotation of
    // zeros. Scaled properly, four equal components become 0.5 each, and 4 * 0.25 = 1.
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    EXPECT_NEAR(q.w, 0.5f, 1e-5f);
}

TEST_F(SceneFileLimitsTest, QuotedInputIsCutToAReadableLength) {
    const std::string name(1 << 20, 'x');  // a megabyte: the message must not carry it
    // Puts the long text in different places a message quotes from: a component type, an object's
    // key, a component's key, an enumeration value, a prefab name and a key in a particle config.
    // A new message that quotes the file belongs here too.
    const Case cases[] = {
        {R"({"objects": [{"components": [{"type": ")" + name + "\"}]}]}",
         "objects[0].components[0].type: unknown component type 'xxxx"},
        {R"({"objects": [{")" + name + "\": 1}]}", "unknown object field"},
        {WithComponent("Light", "\"" + name + "\": 1"), "'Light' has no field 'xxx"},
        {WithComponent("Label", R"("alignment": ")" + name + "\""),
         "alignment: unknown value 'xxx"},
        {R"({"objects": [{"prefab": ")" + name + "\"}]}", "prefabs/xxx"},
        {R"({"objects": [{"components": [{"type": "ParticleSystem", "config": {")" + name +
             "\": 1}}]}]}",
         "unknown field"},
    };
    for (const Case& c : cases) {
        const std::string error = LoadError(c.json);
        ExpectRefused(c, error);
        // The bound covers the whole message, path and explanation included, so there is room for
        // only a short piece of the text.
        EXPECT_LT(error.size(), 600u) << error.substr(0, 600);
        // The cut must be visible: the message gives the full length, 1 << 20 = 1048576.
        EXPECT_NE(error.find("(1048576 bytes)"), std::string::npos) << error.substr(0, 400);
    }
}

// --- nesting ----------------------------------------------------------------------------------

// `depth` objects, each the only child of the one before; the deepest is `leaf`.
std::string Chain(int depth, const std::string& leaf = R"({"name": "Leaf"})") {
    std::string open;
    std::string close;
    for (int i = 1; i < depth; ++i) {
        open += R"({"name": "L)" + std::to_string(i) + R"(", "children": [)";
        close += "]}";
    }
    return open + leaf + close;
}

TEST_F(SceneFileLimitsTest, ObjectsNestAtMost256Levels) {
    test::TestWorld world;
    // An object level costs two JSON levels, its braces and its "children" array. 256 objects
    // therefore need about 513 of the 1024 JSON levels, and the limit on objects is the one
    // reached first.
    world.LoadScene("Deep", R"({"objects": [)" + Chain(256) + "]}");
    ASSERT_FALSE(world.engine().fatalError()) << *world.engine().fatalError();
    SceneObject* leaf = world.engine().FindObject("Leaf");
    ASSERT_NE(leaf, nullptr);
    // Starts at 1 to count the leaf itself, as the loop counts only its ancestors.
    int depth = 1;
    for (const SceneObject* p = leaf->parent(); p; p = p->parent()) ++depth;
    EXPECT_EQ(depth, 256);

    // The flat object comes first so that the message has to name objects[1], the root that is
    // really too deep.
    const std::string error = LoadError(R"({"objects": [{"name": "Flat"}, )" + Chain(257) + "]}");
    EXPECT_NE(error.find("scenes/Bad.json: objects[1]: objects nested deeper than 256 levels"),
              std::string::npos)
        << error;
}

TEST_F(SceneFileLimitsTest, NestingFarBeyondTheLimitIsRefusedWithoutOverflowingTheStack) {
    // Object nesting beyond the JSON limit, and beyond it as far as a file can go.
    for (const int depth : {10'000, 60'000}) {
        const std::string error = LoadError(R"({"objects": [)" + Chain(depth) + "]}");
        EXPECT_NE(error.find("scenes/Bad.json: line 1, column"), std::string::npos) << error;
        EXPECT_NE(error.find("nested deeper than 1024 levels"), std::string::npos) << error;
    }
    // Bare arrays reach a depth of a million with no object in between, so the limit must hold for
    // any nesting, not just for children.
    const std::string arrays =
        "{\"objects\": [" + std::string(1'000'000, '[') + std::string(1'000'000, ']') + "]}";
    EXPECT_NE(LoadError(arrays).find("nested deeper than 1024 levels"), std::string::npos);
}

TEST_F(SceneFileLimitsTest, APrefabInstanceCountsItsTemplatesLevels) {
    test::TestWorld world;
    // The prefab is 200 levels deep by itself, well within the limit; only where it is placed can
    // make it too deep.
    world.assets().Write("prefabs/Tower.json", Chain(200));
    world.assets().Write("scenes/Bad.json",
                         R"({"objects": [{"name": "Base", "children": [{"prefab": "Tower"}]}]})");
    world.engine().LoadScene("Bad");
    world.Step();
    EXPECT_FALSE(world.engine().fatalError());  // 1 + 200 levels

    // The instance at level 58 would put the tower's top at level 257.
    world.assets().Write("scenes/Bad.json",
                         "{\"objects\": [" + Chain(58, R"({"prefab": "Tower"})") + "]}");
    // Loads the rewritten file in the same world. The first load is known to have left no error,
    // so the one found next belongs to this load.
    world.engine().LoadScene("Bad");
    world.Step();
    ASSERT_TRUE(world.engine().fatalError());
    EXPECT_NE(world.engine().fatalError()->find(".prefab: objects nested deeper than 256 levels"),
              std::string::npos)
        << *world.engine().fatalError();
}

TEST_F(SceneFileLimitsTest, PrefabsLoadOtherPrefabsAtMost32Deep) {
    // P<n> holds an instance of P<n+1>; P40 ends the chain.
    const auto loadFrom = [](int first) {
        test::TestWorld world;
        for (int i = first; i < 40; ++i)
            world.assets().Write(
                "prefabs/P" + std::to_string(i) + ".json",
                R"({"children": [{"prefab": "P)" + std::to_string(i + 1) + "\"}]}");
        world.assets().Write("prefabs/P40.json", R"({"name": "End"})");
        world.assets().Write("scenes/Chain.json",
                             R"({"objects": [{"prefab": "P)" + std::to_string(first) + "\"}]}");
        world.engine().LoadScene("Chain");
        world.Step();
        return world.engine().fatalError().value_or("");
    };
    EXPECT_EQ(loadFrom(9), "");  // P9 .. P40: 32 files loading at once
    // Starting at P8 makes 33 files. The error names P40, the file at which the count goes past
    // 32, and not the start of the chain.
    const std::string error = loadFrom(8);
    EXPECT_NE(error.find("prefabs/P40.json: prefabs load other prefabs more than 32 deep"),
              std::string::npos)
        << error;
}

TEST_F(SceneFileLimitsTest, OneFileBuildsAtMostTwentyThousandObjects) {
    std::string objects;
    // Writes 20,001 empty objects. The last has index 20000, the first one over the limit and the
    // one the message must name.
    for (int i = 0; i < 20'001; ++i) objects += i ? ",{}" : "{}";
    std::string error = LoadError("{\"objects\": [" + objects + "]}");
    EXPECT_NE(error.find("scenes/Bad.json: objects[20000]: more than 20000 objects in one file"),
              std::string::npos)
        << error;

    // Copies of a prefab count with all their objects.
    test::TestWorld world;
    std::string children;
    // 11,999 children and their parent make 12,000 objects a copy. One copy fits, but two make
    // 24,000, so the error must name the second instance. Neither file is over the limit on its
    // own: the scene lists only two entries.
    for (int i = 0; i < 11'999; ++i) children += i ? ",{}" : "{}";
    world.assets().Write("prefabs/Crowd.json", "{\"children\": [" + children + "]}");
    world.assets().Write("scenes/Bad.json",
                         R"({"objects": [{"prefab": "Crowd"}, {"prefab": "Crowd"}]})");
    world.engine().LoadScene("Bad");
    world.Step();
    ASSERT_TRUE(world.engine().fatalError());
    EXPECT_NE(world.engine().fatalError()->find("objects[1].prefab: more than 20000 objects"),
              std::string::npos)
        << *world.engine().fatalError();
}

}  // namespace
