/*
 * Exercises Rigidbody and colliders in a stepped TestWorld: gravity, force modes, frozen rotation,
 * collision reports, kinematic pushing, compound bodies and ignored layers. Tests create objects,
 * let the world run and then compare positions and velocities with hand-calculated values, or read
 * the contacts recorded by ContactLog components. Physics advances in fixed steps of 0.02 s, which
 * many expected numbers and tolerances depend on. The layer test builds its own world because it
 * writes a settings file first.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"

using namespace ps;
using namespace ps::test;

namespace {

// Drives the kinematic body on its object through MovePosition, as game code does.
class Pusher : public Component {
public:
    Vec3 velocity{0.0f};
    // The object must carry a Rigidbody, since the pointer is used unchecked. The move is scaled
    // by the fixed step because this runs once per physics tick: 2.5 m/s * 0.02 s = 0.05 m each
    // time.
    void onPhysicsTick() override {
        auto* rb = GetComponent<Rigidbody>();
        rb->MovePosition(rb->position() + velocity * engine().time().fixedDeltaTime());
    }
    static void Reflect(TypeBuilder<Pusher>&) {}
};

class BodyTest : public testing::Test {
protected:
    // Component types have to be known to the registry before a test adds them. Pusher exists only
    // here, so it is registered separately.
    void SetUp() override {
        RegisterPhysicsTestTypes();
        TypeRegistry::Global().Register<Pusher>("Pusher");
    }
    Rigidbody& MakeBall(const std::string& name, Vec3 at, float mass = 1.0f) {
        SceneObject& o = world.Create(name);
        o.SetPosition(at);
        o.AddComponent<SphereCollider>().radius = 0.5f;
        auto& rb = o.AddComponent<Rigidbody>();
        rb.mass = mass;
        return rb;
    }
    TestWorld world;
};

TEST_F(BodyTest, GravityDropsADynamicBodyByHalfGTSquared) {
    Rigidbody& ball = MakeBall("ball", {0, 100, 0});
    world.StepSeconds(1.0);
    const double t = world.engine().time().time();
    // Uses the engine's own clock, which may differ slightly from the second requested.
    // First-order integration at 0.02 s is off by about 0.5 * 9.81 * 0.02 = 0.1 m after one
    // second, hence the tolerance of 0.15.
    const double expected = 100.0 - 0.5 * 9.81 * t * t;
    EXPECT_NEAR(ball.object().position().y, expected, 0.15);
    EXPECT_NEAR(ball.velocity().y, -9.81 * t, 0.25);
    EXPECT_EQ(ball.position(), ball.object().position());

    ball.SetUseGravity(false);
    // Switching gravity off leaves the speed already gained, so the velocity must be cleared too
    // for the ball to hang still.
    ball.SetVelocity({0, 0, 0});
    const float y = ball.object().position().y;
    world.Step(10);
    EXPECT_FLOAT_EQ(ball.object().position().y, y);
}

struct ForceCase {
    ForceMode mode;
    Vec3 expectedLight;  // velocity of a 1 kg body after one push of (3, 0, 0)
    Vec3 expectedHeavy;  // of a 10 kg body
};
void PrintTo(const ForceCase& c, std::ostream* os) {
    *os << static_cast<int>(c.mode);
}

class ForceModeTest : public BodyTest, public testing::WithParamInterface<ForceCase> {};

// Velocity is read before another step, so the push must take effect within the call.
// VelocityChange ignores mass, while Impulse divides by it: 3 / 10 = 0.3 for the heavy ball.
TEST_P(ForceModeTest, InstantModesChangeVelocityAtOnce) {
    Rigidbody& light = MakeBall("light", {0, 0, 0}, 1.0f);
    Rigidbody& heavy = MakeBall("heavy", {5, 0, 0}, 10.0f);
    light.SetUseGravity(false);
    heavy.SetUseGravity(false);
    world.Step(2);
    light.AddForce({3, 0, 0}, GetParam().mode);
    heavy.AddForce({3, 0, 0}, GetParam().mode);
    EXPECT_NEAR(light.velocity().x, GetParam().expectedLight.x, 1e-4);
    EXPECT_NEAR(heavy.velocity().x, GetParam().expectedHeavy.x, 1e-4);
    world.Step(3);  // and the bodies keep it
    EXPECT_NEAR(light.velocity().x, GetParam().expectedLight.x, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         testing::Values(ForceCase{ForceMode::VelocityChange, {3, 0, 0}, {3, 0, 0}},
                                         ForceCase{ForceMode::Impulse, {3, 0, 0}, {0.3f, 0, 0}}));

TEST_F(BodyTest, ContinuousForceActsOverOneStepScaledByMass) {
    Rigidbody& heavy = MakeBall("heavy", {0, 0, 0}, 2.0f);
    heavy.SetUseGravity(false);
    world.Step(2);
    heavy.AddForce({100, 0, 0}, ForceMode::Force);
    world.StepSeconds(0.1);
    // The 0.1 s cover five fixed steps, but the force counts in one: 100 / 2 * 0.02 = 1 m/s. A
    // force that was kept would reach 5 m/s.
    EXPECT_NEAR(heavy.velocity().x, 100.0f / 2.0f * 0.02f, 1e-3);
}

TEST_F(BodyTest, FreezeRotationKeepsTheObjectsRotation) {
    Rigidbody& spinning = MakeBall("spinning", {0, 0, 0});
    Rigidbody& frozen = MakeBall("frozen", {5, 0, 0});
    for (Rigidbody* rb : {&spinning, &frozen}) {
        rb->SetUseGravity(false);
        rb->SetAngularVelocity({0, 3, 0});
    }
    frozen.SetFreezeRotation(true);
    world.Step();
    // The first spin was set before the freeze; this one comes after it, and must have no effect
    // either.
    frozen.SetAngularVelocity({0, 3, 0});
    world.StepSeconds(0.5);
    // At 3 rad/s for 0.5 s the ball turns about 1.5 rad, so the dot product is near cos(0.75) =
    // 0.73. The absolute value is needed because q and -q are the same rotation.
    EXPECT_LT(std::abs(glm::dot(spinning.object().rotation(), Quat(1, 0, 0, 0))), 0.99f);
    EXPECT_EQ(frozen.object().rotation(), Quat(1, 0, 0, 0));
    EXPECT_EQ(frozen.angularVelocity(), Vec3(0.0f));
    // The object's own rotation still rules a frozen body.
    const Quat turned = glm::angleAxis(1.0f, Vec3(0, 1, 0));
    frozen.object().SetRotation(turned);
    world.Step(5);
    EXPECT_NEAR(glm::dot(frozen.object().rotation(), turned), 1.0f, 1e-5);
}

TEST_F(BodyTest, FallingBoxReportsOneCollisionToBothObjects) {
    SceneObject& ground = world.Create("ground");
    // Centred on the origin and 1 m thick, so its top face is at y = 0.5. A unit box resting on it
    // has its centre at 1.
    ground.AddComponent<BoxCollider>().size = {20, 1, 20};
    auto& groundLog = ground.AddComponent<ContactLog>();
    SceneObject& box = world.Create("box");
    box.SetPosition({0, 3, 0});
    box.AddComponent<BoxCollider>();
    auto& rb = box.AddComponent<Rigidbody>();
    auto& boxLog = box.AddComponent<ContactLog>();
    world.StepSeconds(3.0);
    // Three seconds leave the box resting for a long time after impact, so a count of one shows
    // that lasting contact is not reported again.
    EXPECT_EQ(boxLog.hits, 1);
    EXPECT_EQ(groundLog.hits, 1);
    EXPECT_EQ(boxLog.lastHit.other, ground.GetComponent<Collider>());
    EXPECT_EQ(boxLog.lastHit.collider, box.GetComponent<Collider>());
    // Each side gets the normal pointing toward itself, so the two reports of one contact have
    // opposite signs.
    EXPECT_NEAR(boxLog.lastHit.normal.y, 1.0f, 1e-3);  // from the ground toward the box
    EXPECT_NEAR(groundLog.lastHit.normal.y, -1.0f, 1e-3);
    EXPECT_LT(boxLog.lastHit.relativeVelocity.y, -5.0f);  // falling at about 7 m/s
    EXPECT_EQ(groundLog.lastHit.otherRigidbody, &rb);
    EXPECT_NEAR(box.position().y, 1.0f, 0.05f);  // resting on the ground's top face
    // Solid contacts count as hits; enters are for triggers, as in the compound body test.
    EXPECT_EQ(boxLog.enters, 0);
}

TEST_F(BodyTest, KinematicBodyPushesDynamicAndIgnoresStatic) {
    SceneObject& wall = world.Create("wall");
    // The wall's top is at -1.2 + 0.5 = -0.7 and the ball's lowest point at -0.5, so the ball
    // passes over it and only the capsule can touch it.
    wall.SetPosition({0.5f, -1.2f, 0});  // in the capsule's path, below the ball
    wall.AddComponent<BoxCollider>();
    auto& wallLog = wall.AddComponent<ContactLog>();
    SceneObject& pusher = world.Create("pusher");
    pusher.AddComponent<CapsuleCollider>();
    auto& kin = pusher.AddComponent<Rigidbody>();
    kin.isKinematic = true;
    Rigidbody& ball = MakeBall("ball", {1.2f, 0, 0});
    ball.SetUseGravity(false);
    pusher.AddComponent<Pusher>().velocity = {2.5f, 0, 0};
    world.StepSeconds(0.4);                       // 20 fixed steps
    EXPECT_GT(ball.object().position().x, 1.3f);  // pushed along +x
    // 2.5 m/s for 0.4 s is 1 m; the tolerance of 0.06 is about one step of 0.05 m.
    EXPECT_NEAR(pusher.position().x, 1.0f, 0.06f);
    EXPECT_EQ(wallLog.hits, 0);  // the kinematic capsule passing static geometry never reports
}

TEST_F(BodyTest, CompoundBodyReportsTheColliderThatTouched) {
    SceneObject& body = world.Create("body");
    body.SetPosition({0, 10, 0});
    auto& left = body.AddComponent<SphereCollider>();
    // Collider centres are relative to the object, so with the body at (0, 10, 0) the sphere sits
    // at x = -2 and the box at x = 2.
    left.center = {-2, 0, 0};
    auto& right = body.AddComponent<BoxCollider>();
    right.center = {2, 0, 0};
    auto& rb = body.AddComponent<Rigidbody>();
    rb.SetUseGravity(false);
    // Both colliders were added before the Rigidbody, which has to pick them up as parts of one
    // body.
    ASSERT_EQ(rb.colliders().size(), 2u);
    SceneObject& probeZone = world.Create("zone");
    probeZone.SetPosition({2, 10, 0});
    auto& zone = probeZone.AddComponent<SphereCollider>();
    zone.isTrigger = true;
    zone.radius = 0.2f;
    auto& log = probeZone.AddComponent<ContactLog>();
    Journal::Shared().Clear();
    world.Step(3);
    // The zone overlaps the box alone, so one enter is expected although the body has two
    // colliders.
    EXPECT_EQ(log.enters, 1);
    auto hits = PhysicsWorld::Of(world.engine()).OverlapSphere({-2, 10, 0}, 0.1f, LayerMask{~0u});
    ASSERT_EQ(hits.size(), 1u);
    // The query must return the collider that was touched, not just any collider of the body; the
    // box is 4 m away.
    EXPECT_EQ(hits[0], &left);
    EXPECT_EQ(left.attachedRigidbody(), &rb);
    EXPECT_NEAR(right.bounds().center().x, 2.0f, 1e-4);
    EXPECT_NEAR(right.bounds().size().y, 1.0f, 1e-4);
}

}  // namespace

namespace {

TEST(BodyLayerTest, IgnoredLayersFallThroughEachOtherWithoutReports) {
    RegisterPhysicsTestTypes();
    TestWorld world;
    // Written before any object is created, so the ignore list is in place when the first collider
    // appears.
    world.assets().Write("settings/physics.json", R"({"ignore": [["Coin", "Ground"]]})");
    SceneObject& ground = world.Create("ground");
    ground.SetLayer(Layer("Ground"));
    ground.AddComponent<BoxCollider>().size = {20, 1, 20};
    auto& groundLog = ground.AddComponent<ContactLog>();
    std::vector<SceneObject*> drops;
    for (const char* layer : {"Coin", "Prop"}) {
        SceneObject& o = world.Create(layer);
        o.SetLayer(Layer(layer));
        // Told apart by the first letter: the coin drops at x = -2 and the prop at x = 2, too far
        // apart to touch each other.
        o.SetPosition({layer[0] == 'C' ? -2.0f : 2.0f, 2, 0});
        o.AddComponent<SphereCollider>();
        o.AddComponent<Rigidbody>();
        drops.push_back(&o);
    }
    world.StepSeconds(1.5);
    // Free fall for 1.5 s covers about 11 m, so a coin that isn't stopped ends far below this
    // limit.
    EXPECT_LT(drops[0]->position().y, -2.0f);          // the coin fell through
    EXPECT_NEAR(drops[1]->position().y, 1.0f, 0.05f);  // the prop rests on the ground
    // Only the prop may report; a second hit would mean the coin touched the ground on its way
    // through.
    EXPECT_EQ(groundLog.hits, 1);
    EXPECT_EQ(groundLog.lastHit.other->object().name(), "Prop");
}

}  // namespace
