/*
 * Walks navigation agents over a mesh built from a floor and a wall and checks where they go, how
 * they turn and what they refuse. The fixture builds the mesh once the geometry stands; a test
 * then places agents, sets destinations and steps the world, reading positions between steps.
 * Frame limits are worked out from 60 frames a second and a speed of 3.5 m/s. Later tests add
 * probe components that compare the agent's movement with the physics ticks, and a parameterised
 * set that feeds in bad values.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "NavTestSupport.h"
#include "platform/physics/Rigidbody.h"
#include "support/LogCapture.h"

using namespace ps;
using namespace ps::test;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A 20 x 20 m floor split by a wall along z = 0 from x = -10 to x = 5; the way through is the
// 5 m gap at the east end.
class NavAgentTest : public testing::Test {
protected:
    // The boxes come before Surface(), because the mesh is built from what stands at that point;
    // geometry added later needs another Build(), as the crate test does. If the build fails, the
    // ASSERT keeps the test body from running.
    void SetUp() override {
        world.Floor(20, 20);
        world.Box("Wall", {-2.5f, 0, 0}, {15, 2, 0.5f});
        surface = &world.Surface();
        ASSERT_TRUE(surface->built()) << surface->lastError();
    }
    NavWorld world;
    NavMeshSurface* surface = nullptr;
    // Both points have x = -6, on opposite sides of the wall, so the straight line between them is
    // blocked.
    const Vec3 south{-6, 0, -4};
    const Vec3 north{-6, 0, 4};
};

TEST_F(NavAgentTest, ReachesADestinationAroundAnObstacleWithinBoundedFrames) {
    NavMeshAgent& agent = world.Agent("Bot", south);
    ASSERT_TRUE(agent.isOnNavMesh());
    ASSERT_TRUE(agent.SetDestination(north));
    float eastmost = south.x;
    int frames = 0;
    // The 900 frames, 15 s, just keep a stuck agent from looping forever; the real limit is the
    // 700 checked below.
    for (; frames < 900 && !agent.arrived(); ++frames) {
        world.Step();
        const Vec3 p = agent.object().position();
        ASSERT_TRUE(IsFinite(p));
        ASSERT_TRUE(world.mesh()->Covers(p, 0.1f))
            << "frame " << frames << " at " << p.x << ", " << p.z;
        eastmost = std::max(eastmost, p.x);
    }
    // About 29 m around the wall at 3.5 m/s: 8.3 s.
    EXPECT_TRUE(agent.arrived());
    // 8.3 s is about 500 frames; 700 leaves room for speeding up, braking and turning.
    EXPECT_LT(frames, 700);
    EXPECT_GT(eastmost, 5.0f);  // through the gap
    EXPECT_LT(Distance2D(agent.object().position(), north), 0.1f);
    EXPECT_EQ(agent.velocity(), Vec3(0.0f));
}

TEST_F(NavAgentTest, StoppedAgentHoldsStillEvenWhenPushedAndGoesOnWhenReleased) {
    NavMeshAgent& agent = world.Agent("Bot", south);
    agent.SetDestination(north);
    world.Step(30);
    agent.isStopped = true;
    // The position is recorded one step after the flag is set, so that the stop has taken effect.
    world.Step();
    const Vec3 held = agent.object().position();
    // Another agent, steering round nobody, walks straight through where it stands.
    NavMeshAgent& other = world.Agent("Other", held + Vec3(-3, 0, 0));
    other.avoidance = NavAvoidance::None;
    other.SetDestination(held + Vec3(3, 0, 0));
    // In 120 frames, 2 s, the other agent can cover up to 7 m, enough for its 6 m through this
    // spot. The comparison is exact, so the slightest push fails.
    for (int i = 0; i < 120; ++i) {
        world.Step();
        ASSERT_EQ(agent.object().position(), held) << "frame " << i;
    }
    EXPECT_EQ(agent.velocity(), Vec3(0.0f));
    EXPECT_EQ(agent.desiredVelocity(), Vec3(0.0f));
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_TRUE(agent.SetDestination(north));  // kept for later

    agent.isStopped = false;
    world.Step();  // it goes on from where it held, without a jump
    // One frame at 3.5 m/s is 0.058 m; a larger move would mean that the agent had run on inwardly
    // while it was held.
    EXPECT_LE(glm::distance(agent.object().position(), held), agent.speed / 60.0f + 1e-4f);
    EXPECT_GT(world.StepUntilArrived(agent, 900), 0);
    EXPECT_LT(Distance2D(agent.object().position(), north), 0.1f);
}

TEST_F(NavAgentTest, DisabledAgentIsOffTheMeshDoesNotMoveAndIsPlacedAgainWhenEnabled) {
    NavMeshAgent& agent = world.Agent("Bot", south);
    agent.SetDestination(north);
    world.Step(30);
    agent.SetEnabled(false);
    const Vec3 held = agent.object().position();
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.SetDestination(north));
    world.Step(60);
    EXPECT_EQ(agent.object().position(), held);
    EXPECT_EQ(agent.velocity(), Vec3(0.0f));

    // Enabling puts it back at once (the AI clears its stopped flag in the same call).
    agent.SetEnabled(true);
    // No Step comes between, so a caller can use the agent straight after enabling it.
    EXPECT_TRUE(agent.isOnNavMesh());
    // The old destination does not survive disabling, which is why the agent then stands where it
    // is.
    EXPECT_FALSE(agent.hasDestination());
    world.Step(30);
    EXPECT_LT(Distance2D(agent.object().position(), held), 1e-3f);
}

TEST_F(NavAgentTest, AgentFarFromTheMeshIsNotPlacedNeverMovesAndWarpPlacesIt) {
    const struct {
        const char* name;
        Vec3 at;
    } cases[] = {{"beside the floor", {14, 0, 0}}, {"high above it", {0, 6, -5}}};
    // The floor ends at x = 10, so the first point lies 4 m outside it; the second is over the
    // floor but 6 m up. The warning is already there before the first step.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        NavMeshAgent& agent = world.Agent("Lost", c.at);
        EXPECT_EQ(capture.CountAt("warning", "'Lost': NavMeshAgent has no navigation mesh within"),
                  1)
            << capture.Text();
        EXPECT_FALSE(agent.isOnNavMesh());
        EXPECT_FALSE(agent.SetDestination(north));
        world.Step(60);
        EXPECT_EQ(agent.object().position(), c.at);

        // A refused Warp leaves the object where it is, while an accepted one also settles it on
        // the mesh: y = 0.5 becomes 0.
        EXPECT_FALSE(agent.Warp({30, 0, 30}));
        EXPECT_EQ(agent.object().position(), c.at);
        EXPECT_TRUE(agent.Warp({3, 0.5f, -5}));
        EXPECT_TRUE(agent.isOnNavMesh());
        EXPECT_LT(glm::distance(agent.object().position(), Vec3(3, 0, -5)), 1e-3f);
        // Removed so that the next case starts without a second agent named "Lost".
        world.engine().Destroy(agent.object());
        world.Step();
    }
}

TEST_F(NavAgentTest, AgentEnabledBeforeTheLevelIsPlacedWhenItsMeshIsBuilt) {
    // With its surface off there is no mesh to stand on, as before a level is loaded. Switching it
    // on places the waiting agent without a Step.
    surface->SetEnabled(false);
    NavMeshAgent& agent = world.Agent("Early", south);
    EXPECT_FALSE(agent.isOnNavMesh());
    surface->SetEnabled(true);
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_TRUE(agent.SetDestination(north));
}

TEST_F(NavAgentTest, NothingMovesWhileTheTimeScaleIsZero) {
    NavMeshAgent& agent = world.Agent("Bot", south);
    agent.SetDestination(north);
    world.Step(10);
    world.engine().time().SetTimeScale(0.0f);
    const Vec3 held = agent.object().position();
    world.Step(30);
    EXPECT_EQ(agent.object().position(), held);
    world.engine().time().SetTimeScale(1.0f);
    // No new SetDestination is needed: the agent keeps its way through the pause.
    world.Step(2);
    EXPECT_NE(agent.object().position(), held);
}

TEST_F(NavAgentTest, WalksAtItsSpeedAndStopsAtItsStoppingDistance) {
    NavMeshAgent& agent = world.Agent("Bot", {-8, 0, -5});
    agent.stoppingDistance = 1.5f;
    const Vec3 target{4, 0, -5};
    agent.SetDestination(target);
    // At the default acceleration of 8 the agent reaches 3.5 m/s after about 0.44 s, so it has
    // long been at full speed here.
    world.Step(90);  // 1.5 s: up to speed, half way
    EXPECT_NEAR(glm::length(agent.velocity()), agent.speed, 0.1f * agent.speed);
    EXPECT_GT(glm::dot(glm::normalize(agent.desiredVelocity()), Vec3(1, 0, 0)), 0.95f);

    ASSERT_GT(world.StepUntilArrived(agent, 300), 0);
    const float left = Distance2D(agent.object().position(), target);
    // The two bounds show that the agent comes to rest just inside 1.5 m and does not run on
    // toward the target.
    EXPECT_GT(left, 1.2f);
    EXPECT_LE(left, 1.5f);
    EXPECT_EQ(agent.velocity(), Vec3(0.0f));
    EXPECT_EQ(agent.desiredVelocity(), Vec3(0.0f));
    world.Step(30);
    EXPECT_EQ(Distance2D(agent.object().position(), target), left);
}

TEST_F(NavAgentTest, DestinationInsideAPropEndsAtItsNearestEdgeAndRepeatedRequestsKeepThePath) {
    world.Box("Crate", {4, 0, -5}, Vec3(2.0f));
    // The crate was added after set-up, so the mesh does not know it until this rebuild.
    ASSERT_TRUE(surface->Build());
    NavMeshAgent& agent = world.Agent("Bot", {-6, 0, -5});
    const Vec3 crate{4, 1, -5};
    int frames = 0;
    for (; frames < 600 && !agent.arrived(); ++frames) {
        // What the chase logic does: the same destination every other frame.
        if (frames % 2 == 0) {
            ASSERT_TRUE(agent.SetDestination(crate)) << "frame " << frames;
        }
        world.Step();
    }
    ASSERT_TRUE(agent.arrived());
    // 9 m take about 2.6 s, or 155 frames; the limit would catch an agent held back by the
    // repeated requests.
    EXPECT_LT(frames, 250);  // 9 m at 3.5 m/s
    // At the crate's west face, an agent radius (and a little Recast rounding) away.
    EXPECT_NEAR(agent.object().position().x, 3.0f - 0.4f, 0.35f);
    EXPECT_NEAR(agent.object().position().z, -5.0f, 0.3f);
}

TEST_F(NavAgentTest, TurnsTowardItsVelocityAtMostAtItsAngularSpeed) {
    NavMeshAgent& turning = world.Agent("Turning", {-8, 0, -4});
    turning.angularSpeed = 90.0f;
    NavMeshAgent& fixed = world.Agent("Fixed", {-8, 0, -7});
    fixed.updateRotation = false;
    turning.SetDestination({6, 0, -4});  // due +x; both start facing +z
    fixed.SetDestination({6, 0, -7});
    auto yaw = [](const SceneObject& o) {
        const Vec3 f = o.forward();
        return glm::degrees(std::atan2(f.x, f.z));
    };
    float previous = yaw(turning.object());
    for (int i = 0; i < 120; ++i) {
        world.Step();
        const float now = yaw(turning.object());
        // 90 degrees a second is 1.5 a frame. The yaw goes from 0 to 90, so the plain difference
        // never meets the jump at 180, and 60 of the 120 frames are enough for the turn.
        ASSERT_LE(std::abs(now - previous), 90.0f / 60.0f + 1e-3f) << "frame " << i;
        previous = now;
    }
    EXPECT_NEAR(yaw(turning.object()), 90.0f, 2.0f);
    EXPECT_EQ(fixed.object().rotation(), IdentityQuat());
    // Two seconds at 3.5 m/s reach x = -1 at best; the bound leaves a metre for speeding up.
    EXPECT_GT(fixed.object().position().x, -2.0f);  // it still moved
}

TEST_F(NavAgentTest, MovedByOtherCodeItWalksOnFromThereOrLeavesTheMesh) {
    NavMeshAgent& agent = world.Agent("Bot", south);
    agent.SetDestination(north);
    world.Step(20);
    // The destination is kept across the jump: the remaining 17 m take about 290 frames, within
    // the limit of 400.
    agent.object().SetPosition({7, 0, -2});  // next to the gap
    world.Step();
    EXPECT_TRUE(agent.isOnNavMesh());
    const int frames = world.StepUntilArrived(agent, 900);
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 400);  // about 17 m from there
    EXPECT_LT(Distance2D(agent.object().position(), north), 0.1f);

    LogCapture capture;
    agent.object().SetPosition({40, 0, 40});
    // Ten frames off the mesh give one warning, not ten, and the agent is left where it was put
    // rather than pulled back.
    world.Step(10);
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_EQ(agent.object().position(), Vec3(40, 0, 40));
    EXPECT_EQ(capture.CountAt("warning", "'Bot': NavMeshAgent has no navigation mesh"), 1);
}

// Records where its object is in each physics tick and each frame tick, by frame number.
class PoseProbe : public Component {
public:
    // A list with the frame number in each entry, since a frame may run no fixed step or several.
    std::vector<std::pair<std::uint64_t, Vec3>> physics;
    std::map<std::uint64_t, Vec3> ticks;
    void onPhysicsTick() override {
        physics.emplace_back(engine().time().frameCount(), object().position());
    }
    void onTick() override { ticks[engine().time().frameCount()] = object().position(); }
    static void Reflect(TypeBuilder<PoseProbe>&) {}
};

// Counts crossings of a trigger zone. A single pass gives one enter and one exit; more would mean
// that the moving collider flickered at the edge.
class Entries : public Component {
public:
    int enters = 0, exits = 0;
    void onTriggerEntered(Collider&) override { ++enters; }
    void onTriggerExited(Collider&) override { ++exits; }
    static void Reflect(TypeBuilder<Entries>&) {}
};

TEST_F(NavAgentTest, AgentMovesBeforeTheFixedStepsSoItsCollidersStepWhereItStands) {
    NavMeshAgent& agent = world.Agent("Bot", {-8, 0, -5});
    SceneObject& bot = agent.object();
    auto& body = bot.AddComponent<CapsuleCollider>();
    body.center = {0, 0.9f, 0};
    // Kinematic, so that forces and gravity do not move the body and the agent alone does.
    bot.AddComponent<Rigidbody>().isKinematic = true;
    auto& probe = bot.AddComponent<PoseProbe>();
    // A trigger zone across its way (triggers are no obstacles).
    auto& zone = world.Box("Zone", {0, 0.1f, -5}, {1, 2, 4});  // clear of the floor
    zone.isTrigger = true;
    auto& entries = zone.object().AddComponent<Entries>();
    agent.SetDestination({6, 0, -5});
    // In 60 frames the agent covers at most 3.5 m, from x = -8 to -4.5, and has not reached the
    // zone, which begins at x = -0.5. StepUntilArrived below takes it through.
    world.Step(60);

    // Every fixed step of a frame already sees the position the frame ends with, and the agent
    // moved in between.
    ASSERT_GT(probe.physics.size(), 40u);
    for (const auto& [frame, position] : probe.physics) {
        // The operator[] below would add a default position for a missing frame, so presence is
        // checked first.
        ASSERT_TRUE(probe.ticks.count(frame));
        EXPECT_EQ(position, probe.ticks[frame]) << "frame " << frame;
        // The first recorded frame has no earlier one to compare with.
        if (probe.ticks.count(frame - 1)) {
            EXPECT_NE(position, probe.ticks[frame - 1]);
        }
    }
    EXPECT_LT(glm::distance(body.worldCenter(), bot.position() + Vec3(0, 0.9f, 0)), 1e-4f);
    EXPECT_LT(glm::distance(body.bounds().center(), body.worldCenter()), 1e-3f);
    EXPECT_GT(world.StepUntilArrived(agent, 300), 0);
    EXPECT_EQ(entries.enters, 1);
    EXPECT_EQ(entries.exits, 1);
}

// --- bad values -------------------------------------------------------------------------------

struct BadAgentValue {
    const char* name;
    // Does the damage, by writing a field or by calling a method that must refuse.
    std::function<void(NavMeshAgent&)> apply;
    // True when the agent has what it had before apply.
    std::function<bool(const NavMeshAgent&)> restored;
    // Part of the error text that must appear in the log.
    const char* logged;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const BadAgentValue& c, std::ostream* os) {
    *os << c.name;
}

class NavBadAgentValueTest : public NavAgentTest,
                             public testing::WithParamInterface<BadAgentValue> {};

TEST_P(NavBadAgentValueTest, IsLoggedPutBackAndTheAgentWalksOn) {
    NavMeshAgent& agent = world.Agent("Bot", {-8, 0, -5});
    agent.SetDestination({6, 0, -5});
    world.Step(10);
    // The capture starts before apply because SetDestination and Warp can report during the call
    // itself, while a bad field has to be noticed in the steps that follow.
    LogCapture capture;
    GetParam().apply(agent);
    for (int i = 0; i < 60; ++i) {
        world.Step();
        ASSERT_TRUE(IsFinite(agent.object().position()));
        ASSERT_TRUE(IsFinite(agent.object().rotation()));
    }
    EXPECT_TRUE(capture.HasError(GetParam().logged)) << capture.Text();
    EXPECT_TRUE(GetParam().restored(agent));
    EXPECT_TRUE(agent.isOnNavMesh());
    // The first 10 frames cover less than 0.6 m, so 2 m from the start shows that the agent kept
    // walking after the bad value.
    EXPECT_GT(agent.object().position().x, -6.0f);
}

// The first six cases write a field and expect the earlier value back, not the nearest allowed
// one: a radius of 5 returns to 0.4, not to the upper limit of 2. The last two call a method with
// a bad position, and the destination set before must survive the refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavBadAgentValueTest,
    testing::Values(
        BadAgentValue{
            "SpeedNaN", [](NavMeshAgent& a) { a.speed = kNaN; },
            [](const NavMeshAgent& a) { return a.speed == 3.5f; },
            "'Bot': NavMeshAgent speed must be finite and at least 0, found nan; kept 3.5"},
        BadAgentValue{"NegativeAcceleration", [](NavMeshAgent& a) { a.acceleration = -1; },
                      [](const NavMeshAgent& a) { return a.acceleration == 8.0f; },
                      "acceleration must be finite and at least 0, found -1"},
        BadAgentValue{"RadiusTooLarge", [](NavMeshAgent& a) { a.radius = 5; },
                      [](const NavMeshAgent& a) { return a.radius == 0.4f; },
                      "radius must be between 0.01 and 2"},
        BadAgentValue{"InfiniteHeight", [](NavMeshAgent& a) { a.height = kInf; },
                      [](const NavMeshAgent& a) { return a.height == 1.8f; }, "height"},
        BadAgentValue{"BaseOffsetNaN", [](NavMeshAgent& a) { a.baseOffset = kNaN; },
                      [](const NavMeshAgent& a) { return a.baseOffset == 0.0f; }, "baseOffset"},
        BadAgentValue{"NegativeAngularSpeed", [](NavMeshAgent& a) { a.angularSpeed = -5; },
                      [](const NavMeshAgent& a) { return a.angularSpeed == 120.0f; },
                      "angularSpeed"},
        BadAgentValue{"DestinationNaN",
                      [](NavMeshAgent& a) {
                          EXPECT_FALSE(a.SetDestination({kNaN, 0, 0}));
                      },
                      [](const NavMeshAgent& a) { return a.destination() == Vec3(6, 0, -5); },
                      "'Bot': NavMeshAgent destination must be finite"},
        BadAgentValue{"WarpInfinite",
                      [](NavMeshAgent& a) {
                          EXPECT_FALSE(a.Warp({0, kInf, 0}));
                      },
                      [](const NavMeshAgent& a) { return a.hasDestination(); },
                      "'Bot': NavMeshAgent Warp needs a finite position"}));

}  // namespace
