/*
 * Feeds NaN, infinity and a zero ray direction to rigidbodies, colliders, object poses and world
 * queries, and checks that the input is refused, logged and leaves the earlier state in place. The
 * fixture builds one moving box, and the table-driven test runs every row against a new one. The
 * other two tests cover a bad object pose and bad query arguments. A LogCapture has to exist
 * before the bad call, since its text is what shows that the refusal was reported.
 */
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "platform/physics/BulletMath.h"
#include "support/LogCapture.h"

using namespace ps;
using namespace ps::test;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class ValidationTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterPhysicsTestTypes();
        SceneObject& o = world.Create("body");
        box = &o.AddComponent<BoxCollider>();
        rb = &o.AddComponent<Rigidbody>();
        // With no gravity and nothing in its way the body keeps x velocity 1, so the later
        // velocity check notices a bad value that got through.
        rb->SetUseGravity(false);
        rb->SetVelocity({1, 0, 0});
        world.Step(2);
    }
    TestWorld world;
    // Both point at components created through world, and the fixture does not delete them.
    BoxCollider* box = nullptr;
    Rigidbody* rb = nullptr;
};

// The name becomes part of the gtest name, so it must be unique among the rows and made of
// letters, digits or underscores.
struct BadInput {
    const char* name;
    std::function<void(BoxCollider&, Rigidbody&)> apply;
    const char* logged;  // part of the error line
};
// gtest finds this overload by argument lookup; without it a failing row would be printed as raw
// bytes.
void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.name;
}

class BadInputTest : public ValidationTest, public testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, IsRefusedWithAnErrorAndThePreviousValueStays) {
    const Vec3 sizeBefore = box->size;
    LogCapture capture;
    GetParam().apply(*box, *rb);
    // The SizeField and MassField rows assign the member directly, with no setter to check it, so
    // the world has to step before the log and the values are examined.
    world.Step(3);
    EXPECT_NE(capture.Text().find(GetParam().logged), std::string::npos) << capture.Text();
    EXPECT_EQ(box->size, sizeBefore);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5);
    // The Impulse row puts NaN in y only, which the x velocity check above would miss; a spoiled y
    // shows up in the position.
    EXPECT_TRUE(bt::Finite(rb->object().position()));
    EXPECT_TRUE(bt::Finite(rb->position()));
    EXPECT_EQ(rb->mass, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputTest,
    testing::Values(
        BadInput{"Velocity",
                 [](auto&, auto& r) {
                     r.SetVelocity({kNaN, 0, 0});
                 },
                 "velocity must be finite"},
        BadInput{"AngularVelocity",
                 [](auto&, auto& r) {
                     r.SetAngularVelocity({0, kInf, 0});
                 },
                 "angular velocity"},
        BadInput{"Force",
                 [](auto&, auto& r) {
                     r.AddForce({kInf, 0, 0}, ForceMode::Force);
                 },
                 "force must be finite"},
        BadInput{"Impulse",
                 [](auto&, auto& r) {
                     r.AddForce({0, kNaN, 0}, ForceMode::VelocityChange);
                 },
                 "force must be finite"},
        BadInput{"MovePosition",
                 [](auto&, auto& r) {
                     r.MovePosition({kNaN, 0, 0});
                 },
                 "MovePosition"},
        BadInput{"Mass", [](auto&, auto& r) { r.SetMass(kNaN); }, "mass must be finite"},
        BadInput{"SizeSetter",
                 [](auto& b, auto&) {
                     b.SetSize({1, kNaN, 1});
                 },
                 "size must be finite"},
        BadInput{"SizeField",
                 [](auto& b, auto&) {
                     b.size = {kInf, 1, 1};
                 },
                 "size must be finite"},
        BadInput{"MassField", [](auto&, auto& r) { r.mass = kNaN; }, "mass must be finite"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ValidationTest, NonFiniteObjectPoseKeepsTheColliderWhereItWas) {
    SceneObject& wall = world.Create("wall");
    wall.SetPosition({5, 0, 0});
    wall.AddComponent<BoxCollider>();
    PhysicsWorld& physics = PhysicsWorld::Of(world.engine());
    LogCapture capture;
    wall.SetPosition({kNaN, 0, 0});
    world.Step(3);
    EXPECT_NE(capture.Text().find("'wall': non-finite position"), std::string::npos);
    // One hit at the old centre shows that the collider is still there after three steps with a
    // NaN pose. The mask has all bits set, so no layer is filtered out.
    EXPECT_EQ(physics.OverlapSphere({5, 0, 0}, 0.1f, LayerMask{~0u}).size(), 1u);
    wall.SetPosition({8, 0, 0});  // a good pose is taken again
    // No step runs between the move and this query, so the query itself has to pick up the new
    // pose.
    EXPECT_EQ(physics.OverlapSphere({8, 0, 0}, 0.1f, LayerMask{~0u}).size(), 1u);
}

TEST_F(ValidationTest, QueriesRefuseNonFiniteArguments) {
    PhysicsWorld& physics = PhysicsWorld::Of(world.engine());
    LogCapture capture;
    EXPECT_TRUE(physics.OverlapSphere({kNaN, 0, 0}, 1.0f, LayerMask{~0u}).empty());
    // The fixture's box is close to the origin, so an accepted infinite radius would have found
    // it; empty means refused, not missed.
    EXPECT_TRUE(physics.OverlapSphere({0, 0, 0}, kInf, LayerMask{~0u}).empty());
    EXPECT_FALSE(physics.Raycast({-5, 0, 0}, {kNaN, 0, 0}, 10.0f, LayerMask{~0u}));
    // A zero vector is finite but has no direction, so it is refused as well.
    EXPECT_FALSE(physics.Raycast({-5, 0, 0}, {0, 0, 0}, 10.0f, LayerMask{~0u}));
    EXPECT_TRUE(physics.Raycast({-5, 0, 0}, {1, 0, 0}, kInf, LayerMask{~0u}));  // unbounded is fine
    physics.SetGravity({0, kNaN, 0});
    // Nothing here sets gravity before the refused call, so this is the world's starting value.
    EXPECT_EQ(physics.gravity(), Vec3(0, -9.81f, 0));
    EXPECT_NE(capture.Text().find("OverlapSphere"), std::string::npos);
    EXPECT_NE(capture.Text().find("Raycast"), std::string::npos);
    EXPECT_NE(capture.Text().find("gravity must be finite"), std::string::npos);
}

}  // namespace
