// Limits registered with a field (AtLeast, AtMost, AtMostItems) are checked while data is read.
#include <gtest/gtest.h>

#include <vector>

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"
#include "support/TestWorld.h"

using namespace ps;

namespace {

// Every registered field here carries at least one limit, so a scene with a single component can
// exercise each kind of check.
class Limited : public Component {
public:
    float seconds = 0.0f;
    Vec3 offset{0.0f};
    std::int32_t copies = 0;
    std::vector<std::int32_t> slots;

    static void Reflect(TypeBuilder<Limited>& t) {
        // Both limits are inclusive: 0 and 3600 load, while -0.5 and 3600.5 are refused.
        t.Field("seconds", &Limited::seconds).AtLeast(0).AtMost(limits::kDuration);
        // On a vector the bounds apply to each number separately, so [0, 11, 0] fails because of y
        // alone.
        t.Field("offset", &Limited::offset).AtLeast(-10).AtMost(10);
        // Only an upper limit is set for copies; 2000000000 fits an int32 and is still refused
        // because it exceeds 5.
        t.Field("copies", &Limited::copies).AtMost(5);
        // This limit counts the elements and puts no bound on their values.
        t.Field("slots", &Limited::slots).AtMostItems(3);
    }
};

class FieldLimitsTest : public testing::Test {
protected:
    // The type must be registered before a scene names "Limited".
    void SetUp() override { TypeRegistry::Global().Register<Limited>("Limited"); }

    // A scene of one Limited with `fields`.
    static std::string Scene(const std::string& fields) {
        // The text is spliced in straight after the type and a comma, so `fields` must hold at
        // least one complete JSON member.
        return R"({"objects": [{"components": [{"type": "Limited", )" + fields + "}]}]}";
    }
    // The error of loading that scene ("" when it loads).
    std::string LoadError(const std::string& fields) {
        // Each call overwrites the same scene file, so the error belongs to the latest `fields`.
        world.assets().Write("scenes/L.json", Scene(fields));
        return world.engine().ValidateScene("L");
    }
    test::TestWorld world;
};

TEST_F(FieldLimitsTest, ValuesOnTheLimitsLoad) {
    // The offset is written as an object here and as an array in a case below; both forms are
    // read.
    world.LoadScene("L", Scene(R"("seconds": 3600, "offset": {"x": -10, "y": 10, "z": 0},
                                  "copies": 5, "slots": [1, 2, 3])"));
    ASSERT_FALSE(world.engine().fatalError()) << *world.engine().fatalError();
    const Limited* l = world.engine().FindFirst<Limited>();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->seconds, 3600.0f);
    EXPECT_EQ(l->offset, Vec3(-10, 10, 0));
    EXPECT_EQ(l->copies, 5);
    EXPECT_EQ(l->slots.size(), 3u);
}

TEST_F(FieldLimitsTest, ValuesBeyondTheLimitsAreRefusedNamingTheField) {
    const struct {
        const char* fields;
        const char* expected;
    } cases[] = {
        {R"("seconds": 3600.5)", "components[0].seconds: must be at most 3600, found 3600.5"},
        {R"("seconds": -0.5)", "components[0].seconds: must be at least 0, found -0.5"},
        {R"("offset": [0, 11, 0])",
         "components[0].offset: each number must be at most 10, found 11"},
        {R"("offset": {"x": -1e30, "y": 0, "z": 0})", "offset: each number must be at least -10"},
        {R"("copies": 2000000000)", "components[0].copies: must be at most 5, found 2000000000"},
        {R"("slots": [1, 2, 3, 4])", "components[0].slots: at most 3 items, found 4"},
        // Values of the wrong kind still get the field's own message.
        {R"("seconds": "long")", "components[0].seconds: expected a number, found a string"},
        {R"("copies": 1.5)", "components[0].copies: expected an integer"},
    };
    for (const auto& c : cases) {
        const std::string error = LoadError(c.fields);
        // Only a part of the message is matched, because the path to the component may have more
        // in front of it.
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.fields << "\ngot: " << error;
    }
}

}  // namespace
