/*
 * Builds navigation meshes from small levels made in code or loaded from JSON text, then probes
 * them with point queries. A test fills its own world with floors, boxes and other colliders, has
 * a surface build by waking it, adding it or calling Build, and reads the result through
 * world.mesh(). The two parameterised suites keep the level object inactive until a case's setup
 * has run, so the build sees the finished level. The failing cases check the log, the surface's
 * last error and an agent left without a mesh.
 */
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "NavTestSupport.h"
#include "platform/physics/Rigidbody.h"
#include "support/LogCapture.h"

using namespace ps;
using namespace ps::test;

namespace {

// NaN compares false with both ends of a range, so a check written as "below min or above max"
// would let it pass. The bad-level cases feed it in as a radius and as a floor centre.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kRadius = 0.4f;  // the default agent radius the mesh keeps clear

// --- what the mesh is made of -------------------------------------------------------------------

TEST(NavMeshBuild, FloorWithObstaclesGivesAMeshThatKeepsAnAgentRadiusFromEachShape) {
    NavWorld world;
    world.Floor(20, 20);
    world.Box("Crate", {-5, 0, 0}, Vec3(2.0f));
    world.Box("Turned crate", {5, 0, 0}, Vec3(2.0f), 45.0f);
    SceneObject& ball = world.Create("Ball");
    // A centre height equal to the radius puts the lowest point of the ball at y 0, level with the
    // probes. The barrel (0.9 is half of 1.8) and the log (0.3 is its radius) are placed the same
    // way.
    ball.SetPosition({0, 0.5f, 5});
    ball.AddComponent<SphereCollider>().radius = 0.5f;
    SceneObject& barrel = world.Create("Barrel");
    barrel.SetPosition({0, 0.9f, -5});
    auto& standing = barrel.AddComponent<CapsuleCollider>();
    standing.radius = 0.4f;
    standing.height = 1.8f;
    SceneObject& log = world.Create("Log");
    log.SetPosition({5, 0.3f, 5});
    auto& lying = log.AddComponent<CapsuleCollider>();
    lying.radius = 0.3f;
    lying.height = 3.0f;
    // Direction 0 lays the capsule along x. Its height includes the round ends, so it reaches 3.0
    // / 2 = 1.5 m along +x, the value in the table below.
    lying.direction = 0;
    NavMeshSurface& surface = world.Surface();

    ASSERT_TRUE(surface.built()) << surface.lastError();
    NavMesh& mesh = *world.mesh();
    EXPECT_GT(mesh.polygonCount(), 0);
    // Two crates, the ball, the barrel and the log make five; the floor is not counted as an
    // obstacle.
    EXPECT_EQ(mesh.obstacleCount(), 5u);

    // Each shape: its centre, and how far it reaches along +x from there.
    struct Shape {
        const char* name;
        Vec3 center;
        float reach;
    };
    // The turned crate is 2 m wide and rotated by 45 degrees, so a corner points along +x and the
    // reach is half its diagonal, sqrt(1 + 1), about 1.41 m instead of 1 m.
    const Shape shapes[] = {
        {"crate", {-5, 0, 0}, 1.0f},        {"turned crate", {5, 0, 0}, std::sqrt(2.0f)},
        {"ball", {0, 0, 5}, 0.5f},          {"standing capsule", {0, 0, -5}, 0.4f},
        {"lying capsule", {5, 0, 5}, 1.5f},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        EXPECT_FALSE(mesh.Covers(s.center, 0.3f));
        // Probes on both sides of the clearance edge. For the plain crate with reach 1, the point
        // 1.1 m from the centre lies outside the box but within the agent radius and must be
        // uncovered, while the next one, at 1.9 m, is 0.5 m past the clearance and must be
        // covered.
        EXPECT_FALSE(mesh.Covers(s.center + Vec3(s.reach + 0.25f * kRadius, 0, 0), 0.3f));
        EXPECT_TRUE(mesh.Covers(s.center + Vec3(s.reach + kRadius + 0.5f, 0, 0), 0.3f));
    }
    // The floor's own edge keeps the same clearance.
    EXPECT_TRUE(mesh.Covers({-10 + kRadius + 0.5f, 0, -8}, 0.3f));
    // The 20 m floor ends at x = -10, so -9.9 is too close to the edge and -9.1 is far enough in.
    // At z = -8 none of the five shapes is near enough to affect the result.
    EXPECT_FALSE(mesh.Covers({-10 + 0.25f * kRadius, 0, -8}, 0.3f));
}

// Which colliders block: a 1 m box at the origin, changed by `setup` before the level wakes.
struct ObstacleRule {
    const char* name;
    std::function<void(NavWorld&, SceneObject& thing, NavMeshSurface&)> setup;
    // True when the mesh must have a hole at the origin, where the box starts out.
    bool blocks;
};
// GoogleTest finds this overload through the parameter's namespace and prints the case name in
// failures. Without it the struct would be shown as raw bytes.
void PrintTo(const ObstacleRule& c, std::ostream* os) {
    *os << c.name;
}

class NavObstacleRuleTest : public testing::TestWithParam<ObstacleRule> {};

TEST_P(NavObstacleRuleTest, DecidesWhetherTheColliderIsAnObstacle) {
    NavWorld world;
    world.Floor(20, 20);
    SceneObject& thing = world.Box("Thing", {0, 0, 0}, Vec3(1.0f)).object();
    SceneObject& level = world.Create("Level");
    // The level must be inactive before the surface is added. Otherwise the surface could build
    // before setup has changed the box, and the test would judge the unchanged level.
    level.SetActive(false);
    NavMeshSurface& surface = level.AddComponent<NavMeshSurface>();
    GetParam().setup(world, thing, surface);
    level.SetActive(true);
    ASSERT_TRUE(surface.built()) << surface.lastError();
    // Covers answers the opposite question, whether the origin is walkable, hence the negation.
    EXPECT_EQ(!world.mesh()->Covers({0, 0, 0}, 0.3f), GetParam().blocks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NavObstacleRuleTest,
    testing::Values(
        ObstacleRule{"StaticBox", [](NavWorld&, SceneObject&, NavMeshSurface&) {}, true},
        ObstacleRule{"Trigger",
                     [](NavWorld&, SceneObject& t, NavMeshSurface&) {
                         t.GetComponent<BoxCollider>()->isTrigger = true;
                     },
                     false},
        ObstacleRule{"KinematicBody",
                     [](NavWorld&, SceneObject& t, NavMeshSurface&) {
                         // A body that is enabled takes its collider out of the mesh, even a
                         // kinematic one that physics does not push around.
                         t.AddComponent<Rigidbody>().isKinematic = true;
                     },
                     false},
        ObstacleRule{"DisabledBodyIsStatic",
                     [](NavWorld&, SceneObject& t, NavMeshSurface&) {
                         // Only an enabled body exempts its collider. With the body switched off,
                         // the box counts as static geometry again.
                         t.AddComponent<Rigidbody>().SetEnabled(false);
                     },
                     true},
        ObstacleRule{"ChildOfADynamicBody",
                     [](NavWorld& w, SceneObject& t, NavMeshSurface&) {
                         // The box itself has no body here. The case passes only if the search for
                         // a body also looks at the parents of the collider's object.
                         SceneObject& parent = w.Create("Body");
                         parent.AddComponent<Rigidbody>().useGravity = false;
                         t.SetParent(&parent);
                     },
                     false},
        ObstacleRule{"OnAnAgent",
                     [](NavWorld&, SceneObject& t, NavMeshSurface&) {
                         // Unlike a Rigidbody, an agent exempts its object's collider even while
                         // it is disabled.
                         t.AddComponent<NavMeshAgent>().SetEnabled(false);
                     },
                     false},
        ObstacleRule{"LayerLeftOutOfObstacleLayers",
                     [](NavWorld&, SceneObject& t, NavMeshSurface& s) {
                         t.SetLayer(*Layers::NameToLayer("Coin"));
                         // Inverting the mask of one layer selects every layer but that one, so
                         // only the box is left out and the floor still counts.
                         s.obstacleLayers = LayerMask{~LayerMask::Of(t.layer()).bits};
                     },
                     false},
        ObstacleRule{"InactiveObject",
                     [](NavWorld&, SceneObject& t, NavMeshSurface&) { t.SetActive(false); }, false},
        ObstacleRule{"HighAboveTheAgents",
                     [](NavWorld&, SceneObject& t, NavMeshSurface&) {
                         // The 1 m box now spans y 2.0 to 3.0, which leaves more headroom than the
                         // default agent height of 1.8.
                         t.SetPosition({0, 2.5f, 0});
                     },
                     false},
        ObstacleRule{"LowEnoughToStepOver",
                     [](NavWorld&, SceneObject& t, NavMeshSurface&) {
                         // With its centre at 0.1 and a height of 0.2 the box stands on the floor
                         // and its top is at y 0.2, a step within the default climb height, so the
                         // mesh continues over it.
                         t.SetPosition({0, 0.1f, 0});
                         t.GetComponent<BoxCollider>()->size = {1, 0.2f, 1};
                     },
                     false}));

TEST(NavMeshBuild, FloorBoxOfTheSurfaceNeedsNoCollider) {
    NavWorld world;
    SceneObject& level = world.Create("Level");
    level.SetPosition({30, 2, 0});
    auto& surface = level.AddComponent<NavMeshSurface>();
    // The size is set after the component was added, so the explicit Build below is what picks it
    // up.
    surface.floorSize = {10, 1, 10};
    ASSERT_TRUE(surface.Build()) << surface.lastError();
    // The box follows the object's position and is centred on it: 2 + 1 / 2 puts its top at y 2.5.
    // The next probe shows that nothing was left at the world origin.
    EXPECT_TRUE(world.mesh()->Covers({30, 2.5f, 0}, 0.2f));
    EXPECT_FALSE(world.mesh()->Covers({0, 0, 0}, 5.0f));
}

TEST(NavMeshBuild, CollectChildrenReadsOnlyTheLevelsOwnColliders) {
    NavWorld world;
    SceneObject& level = world.Create("Level");
    // The floor has to be a child as well, since a surface that collects children would otherwise
    // find none.
    world.Floor(20, 20).SetParent(&level);
    world.Box("Own crate", {-4, 0, 0}, Vec3(1.0f)).object().SetParent(&level);
    world.Box("Other crate", {4, 0, 0}, Vec3(1.0f));
    auto& surface = level.AddComponent<NavMeshSurface>();
    surface.collect = NavCollect::Children;
    ASSERT_TRUE(surface.Build()) << surface.lastError();
    EXPECT_FALSE(world.mesh()->Covers({-4, 0, 0}, 0.3f));
    // The other crate stands on the same floor but outside the level's hierarchy, so the mesh runs
    // straight through it.
    EXPECT_TRUE(world.mesh()->Covers({4, 0, 0}, 0.3f));
}

TEST(NavMeshBuild, TheLastEnabledSurfaceProvidesTheMeshAndDisablingItFallsBack) {
    NavWorld world;
    world.Floor(20, 20);
    world.Box("Crate", {0, 0, 0}, Vec3(2.0f));
    NavMeshSurface& first = world.Surface("First");
    NavMeshSurface& second = world.Surface("Second");
    second.collect = NavCollect::Children;  // finds no floor
    // A floor box of its own lets Second build although it has no child colliders.
    second.floorSize = {4, 1, 4};
    second.Build();
    EXPECT_TRUE(second.built());
    EXPECT_FALSE(first.built());
    // Second's box is 1 m tall about its centre, so its top is 0.5 m above this probe, which
    // therefore uses 0.6 instead of the usual 0.3.
    EXPECT_TRUE(world.mesh()->Covers({0, 0, 0}, 0.6f));  // the crate is not in Second's mesh

    second.SetEnabled(false);
    // The mesh goes away at once, but the fallback waits for the next step, so there is a gap in
    // which callers must cope with a null mesh.
    EXPECT_EQ(world.mesh(), nullptr);
    world.Step();  // First takes over in the next frame's navigation phase
    EXPECT_TRUE(first.built());
    // First collects the whole scene, so the crate cuts its hole again.
    EXPECT_FALSE(world.mesh()->Covers({0, 0, 0}, 0.3f));
    first.SetEnabled(false);
    EXPECT_EQ(world.mesh(), nullptr);
}

// --- bad input: a clear error naming the surface, no mesh, nothing else breaks ------------------

struct BadLevel {
    const char* name;
    std::function<void(NavWorld&, NavMeshSurface&)> setup;
    // Text that must appear both in the log and in the surface's lastError().
    const char* logged;
};
void PrintTo(const BadLevel& c, std::ostream* os) {
    *os << c.name;
}

class NavBadLevelTest : public testing::TestWithParam<BadLevel> {};

TEST_P(NavBadLevelTest, LogsWhyAndLeavesNoMesh) {
    NavWorld world;
    SceneObject& level = world.Create("Level");
    level.SetActive(false);
    NavMeshSurface& surface = level.AddComponent<NavMeshSurface>();
    GetParam().setup(world, surface);
    NavMeshAgent& agent = world.Agent("Walker", {0, 0, 0});
    // Capturing starts before the level wakes, because waking it is what triggers the failing
    // build.
    LogCapture capture;
    level.SetActive(true);

    EXPECT_TRUE(capture.HasError("'Level': NavMeshSurface built no navigation mesh"))
        << capture.Text();
    EXPECT_TRUE(capture.HasError(GetParam().logged)) << capture.Text();
    EXPECT_NE(surface.lastError().find(GetParam().logged), std::string::npos)
        << surface.lastError();
    EXPECT_FALSE(surface.built());
    EXPECT_EQ(world.mesh(), nullptr);
    EXPECT_FALSE(agent.isOnNavMesh());
    // Without a mesh the agent refuses a destination and stays exactly where it was through the
    // five steps, instead of sliding straight towards the goal.
    EXPECT_FALSE(agent.SetDestination({1, 0, 1}));
    world.Step(5);
    EXPECT_EQ(agent.object().position(), Vec3(0.0f));
}

// Some numbers behind the cases: even at the largest cell size of 2, the huge floor needs 5
// million cells along a side, far over 16384. The narrow floor is 0.6 m wide, but a 0.4 m
// clearance from both edges already uses up 0.8 m.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavBadLevelTest,
    testing::Values(
        BadLevel{"NoFloor", [](NavWorld& w, NavMeshSurface&) { w.Box("Crate", {}, Vec3(1.0f)); },
                 "found no floor"},
        BadLevel{"FloorOnAnotherLayer", [](NavWorld& w, NavMeshSurface&) { w.Floor().SetLayer(0); },
                 "found no floor"},
        BadLevel{"HugeFloor", [](NavWorld& w, NavMeshSurface&) { w.Floor(1e7f, 1e7f); },
                 "more than 16384 cells"},
        BadLevel{"FloorCoveredByObstacles",
                 [](NavWorld& w, NavMeshSurface&) {
                     w.Floor(4, 4);
                     // The lid reaches 1 m past the 4 m floor on every side, so no floor is left
                     // even before the agent radius is taken off.
                     w.Box("Lid", {0, 0, 0}, {6, 1, 6});
                 },
                 "nothing is walkable"},
        BadLevel{"FloorTooNarrowForAnAgent",
                 [](NavWorld& w, NavMeshSurface&) { w.Floor(0.6f, 10); }, "nothing is walkable"},
        BadLevel{"CellSizeTooSmall",
                 [](NavWorld& w, NavMeshSurface& s) {
                     w.Floor();
                     s.settings.cellSize = 0.001f;
                 },
                 "cellSize must be between 0.02 and 2, found 0.001"},
        BadLevel{"RadiusNotANumber",
                 [](NavWorld& w, NavMeshSurface& s) {
                     w.Floor();
                     s.settings.agentRadius = kNaN;
                 },
                 "agentRadius must be between"},
        BadLevel{"ClimbAboveHeight",
                 [](NavWorld& w, NavMeshSurface& s) {
                     w.Floor();
                     // The upper limit in the message, 1.8, is the agent's height: an agent may
                     // not climb a step taller than itself.
                     s.settings.maxClimb = 5;
                 },
                 "maxClimb must be between 0 and 1.8"},
        BadLevel{"TinyTiles",
                 [](NavWorld& w, NavMeshSurface& s) {
                     w.Floor();
                     s.settings.tileSize = 4;
                 },
                 "tileSize must be between 16 and 1024"},
        BadLevel{"TooManyTiles",
                 [](NavWorld& w, NavMeshSurface& s) {
                     w.Floor(3000, 3000);
                     // A tile side is 16 cells, at most 32 m with the largest cell size of 2. That
                     // makes at least 94 tiles along each side of the floor, or 8836 in all, over
                     // the limit of 4096.
                     s.settings.tileSize = 16;
                 },
                 "more than 4096 tiles"},
        BadLevel{"FloorBoxNotFinite",
                 [](NavWorld&, NavMeshSurface& s) {
                     // The size is valid, so the NaN centre alone has to disqualify the box. With
                     // no other floor in the level, the build reports a missing floor.
                     s.floorSize = {1, 1, 1};
                     s.floorCenter = {kNaN, 0, 0};
                 },
                 "found no floor"},
        BadLevel{"FloorBoxNegative",
                 [](NavWorld&, NavMeshSurface& s) {
                     // One negative side is enough to make the box unusable, although its width
                     // and depth are fine.
                     s.floorSize = {10, -1, 10};
                 },
                 "found no floor"}));

TEST(NavMeshBuild, ColliderWithAnUnusablePoseIsLeftOutWithAnErrorAndTheRestBuilds) {
    NavWorld world;
    world.Floor();
    // Finite values whose product overflows: a child far out under a hugely scaled parent.
    SceneObject& giant = world.Create("Giant");
    giant.SetLocalScale(Vec3(1e30f));
    SceneObject& broken = world.Box("Broken", {0, 0, 0}, Vec3(1.0f)).object();
    broken.SetParent(&giant, false);
    // 1e10 times 1e30 is 1e40, beyond the largest float of about 3.4e38, so the world position
    // becomes infinite although both inputs are finite.
    broken.SetLocalPosition({1e10f, 0, 0});
    LogCapture capture;
    NavMeshSurface& surface = world.Surface();
    // One bad collider costs only itself; the floor still yields a mesh.
    EXPECT_TRUE(surface.built());
    EXPECT_TRUE(capture.HasError("'Broken': collider with a non-finite position"))
        << capture.Text();
}

// --- scene data -------------------------------------------------------------------------------

TEST(NavMeshBuild, SurfaceAndAgentComeFromSceneData) {
    NavWorld world;
    world.LoadScene("Arena", R"({"objects": [
        {"name": "Floor", "layer": "Ground", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [12, 1, 12]}]},
        {"name": "Level", "components": [{"type": "NavMeshSurface",
            "settings": {"agentRadius": 0.5, "cellSize": 0.2, "partition": "Watershed"}}]},
        {"name": "Bot", "position": [-3, 0, 0], "components": [{"type": "NavMeshAgent",
            "speed": 5, "angularSpeed": 360, "stoppingDistance": 0.5, "updateRotation": false,
            "avoidance": "High"}]}
    ]})");
    auto* surface = world.engine().FindFirst<NavMeshSurface>();
    auto* agent = world.engine().FindFirst<NavMeshAgent>();
    // Both pointers are dereferenced below, so a scene that failed to load must end the test here.
    ASSERT_TRUE(surface && agent);
    EXPECT_TRUE(surface->built()) << surface->lastError();
    EXPECT_EQ(surface->settings.agentRadius, 0.5f);
    EXPECT_EQ(surface->settings.partition, NavPartition::Watershed);
    EXPECT_EQ(agent->speed, 5.0f);
    EXPECT_EQ(agent->avoidance, NavAvoidance::High);
    EXPECT_FALSE(agent->updateRotation);
    // The floor is 1 m thick and centred at y -0.5, so its top is at y 0 and the bot at x = -3
    // stands on it, well inside the 6 m half width.
    EXPECT_TRUE(agent->isOnNavMesh());
}

TEST(NavMeshBuild, ReloadingTheLevelBuildsAFreshMeshAndPlacesItsAgents) {
    NavWorld world;
    const std::string level = R"({"objects": [
        {"name": "Floor", "layer": "Ground", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [12, 1, 12]}]},
        {"name": "Crate", "position": [2, 0.5, 0], "components": [{"type": "BoxCollider"}]},
        {"name": "Level", "components": [{"type": "NavMeshSurface"}]},
        {"name": "Bot", "position": [-3, 0, 0], "components": [{"type": "NavMeshAgent"}]}
    ]})";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        world.LoadScene("Game", level);
        auto* agent = world.engine().FindFirst<NavMeshAgent>();
        ASSERT_TRUE(agent && agent->isOnNavMesh());
        // The first round has to build, and the second finds the same input in the cache.
        EXPECT_EQ(world.mesh()->loadedFromCache(), round == 1);  // the same level again
        EXPECT_FALSE(world.mesh()->Covers({2, 0, 0}, 0.3f));
        auto* crate = world.engine().FindObject("Crate")->GetComponent<BoxCollider>();
        // Switching the crate off changes the live mesh. The probe above, repeated in round two,
        // proves that this change does not leak into the cached copy.
        crate->SetEnabled(false);  // broken in this round only
        // The straight way from x = -3 to x = 4 leads through the crate's place at x = 2.
        agent->SetDestination({4, 0, 0});
        EXPECT_GT(world.StepUntilArrived(*agent, 300), 0);
    }
}

TEST(NavMeshBuild, NegativeValuesInSceneDataStopTheLoadNamingTheField) {
    NavWorld world;
    const struct {
        const char* component;
        // The field name the error has to mention. Despite the test's name the values are not all
        // negative: a radius of 0 and a tile size of 8, below the minimum of 16, must be refused
        // too.
        const char* field;
    } cases[] = {
        {R"({"type": "NavMeshAgent", "speed": -1})", "speed"},
        {R"({"type": "NavMeshAgent", "radius": 0})", "radius"},
        {R"({"type": "NavMeshSurface", "settings": {"cellSize": -0.2}})", "cellSize"},
        {R"({"type": "NavMeshSurface", "settings": {"tileSize": 8}})", "tileSize"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        // The cases share one file name, so each write replaces the scene of the case before.
        world.assets().Write(
            "scenes/Bad.json",
            std::string(R"({"objects": [{"name": "X", "components": [)") + c.component + "]}]}");
        const std::string error = world.engine().ValidateScene("Bad");
        EXPECT_NE(error.find("scenes/Bad.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
}

}  // namespace
