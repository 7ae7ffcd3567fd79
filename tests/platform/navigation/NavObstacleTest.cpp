#include <array>
#include <functional>

#include <gtest/gtest.h>

#include "NavTestSupport.h"
#include "platform/navigation/NavMesh.h"
#include "support/LogCapture.h"

using namespace ps;
using namespace ps::test;

namespace {

// A wall along z = 0 across a 20 x 20 m floor with a 2 m prop ("Door") filling a hole at
// x = -6; the only other way through is the gap at the east end (x 5 to 10).
class NavObstacleTest : public testing::Test {
protected:
    void SetUp() override {
        world.Floor(20, 20);
        world.Box("Wall west", {-8.5f, 0, 0}, {3, 2, 0.5f});
        door = &world.Box("Door", {-6, 0, 0}, {2, 2, 0.5f});
        world.Box("Wall east", {0, 0, 0}, {10, 2, 0.5f});
        ASSERT_TRUE(world.Surface().built());
    }
    bool Open() { return world.mesh()->Covers(doorway, 0.1f); }
    // Frames until the doorway is open (or closed) again, at most 10.
    int FramesUntil(bool open) {
        for (int frame = 1; frame <= 10; ++frame) {
            world.Step();
            if (Open() == open) return frame;
        }
        return -1;
    }
    NavWorld world;
    BoxCollider* door = nullptr;
    const Vec3 doorway{-6, 0, 0};
};

TEST_F(NavObstacleTest, AgentWhosePathWasBlockedGoesStraightThroughOnceThePropsColliderIsOff) {
    NavMeshAgent& agent = world.Agent("Bot", {-6, 0, -4});
    ASSERT_TRUE(agent.SetDestination({-6, 0, 4}));
    world.Step(30);
    EXPECT_GT(agent.object().position().x, -5.5f);  // on its way round by the east gap

    door->SetEnabled(false);
    EXPECT_EQ(FramesUntil(true), 1);
    float eastmost = agent.object().position().x;
    int frames = 0;
    for (; frames < 600 && !agent.arrived(); ++frames) {
        world.Step();
        eastmost = std::max(eastmost, agent.object().position().x);
    }
    EXPECT_TRUE(agent.arrived());
    EXPECT_LT(frames, 240);     // about 10 m: back and through the doorway
    EXPECT_LT(eastmost, 0.0f);  // never went on toward the gap
    EXPECT_LT(Distance2D(agent.object().position(), {-6, 0, 4}), 0.1f);
}

struct Breaking {
    const char* name;
    std::function<void(NavWorld&, BoxCollider&)> remove;
    std::function<void(NavWorld&, BoxCollider&)> restore;  // empty: there is no way back
};
void PrintTo(const Breaking& c, std::ostream* os) {
    *os << c.name;
}

class NavObstacleBreakingTest : public NavObstacleTest,
                                public testing::WithParamInterface<Breaking> {};

TEST_P(NavObstacleBreakingTest, OpensTheHoleWithinAFrameAndClosesItWhenBack) {
    ASSERT_FALSE(Open());
    GetParam().remove(world, *door);
    EXPECT_EQ(FramesUntil(true), 1);
    if (!GetParam().restore) return;
    GetParam().restore(world, *door);
    EXPECT_EQ(FramesUntil(false), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NavObstacleBreakingTest,
    testing::Values(Breaking{"ColliderDisabled",
                             [](NavWorld&, BoxCollider& c) { c.SetEnabled(false); },
                             [](NavWorld&, BoxCollider& c) { c.SetEnabled(true); }},
                    Breaking{"ObjectDeactivated",
                             [](NavWorld&, BoxCollider& c) { c.object().SetActive(false); },
                             [](NavWorld&, BoxCollider& c) { c.object().SetActive(true); }},
                    Breaking{"ObjectDestroyed",
                             [](NavWorld& w, BoxCollider& c) { w.engine().Destroy(c.object()); },
                             nullptr},
                    Breaking{"ColliderDestroyed",
                             [](NavWorld& w, BoxCollider& c) { w.engine().Destroy(c); }, nullptr}));

TEST_F(NavObstacleTest, ObstacleSwitchedOffBeforeTheBuildBlocksOnceSwitchedOn) {
    door->SetEnabled(false);
    ASSERT_TRUE(world.engine().FindFirst<NavMeshSurface>()->Build());
    EXPECT_TRUE(Open());
    door->SetEnabled(true);
    EXPECT_EQ(FramesUntil(false), 1);
}

// Two crates whose footprints overlap: the shared part stays blocked until both are broken.
class NavFootprintsTest : public testing::TestWithParam<NavPartition> {};

TEST_P(NavFootprintsTest, APolygonOpensOnlyOnceEveryObstacleCoveringItIsOff) {
    NavGeometry g;
    g.floors.push_back({{0, -0.5f, 0}, IdentityQuat(), {10, 0.5f, 10}});
    g.obstacles.push_back(ObstacleFromBox({{-0.75f, 1, 0}, IdentityQuat(), Vec3(1)}));
    g.obstacles.push_back(ObstacleFromBox({{0.75f, 1, 0}, IdentityQuat(), Vec3(1)}));
    NavMeshSettings settings;
    settings.partition = GetParam();
    auto built = NavMesh::Build(g, settings);
    ASSERT_TRUE(built) << built.error();
    NavMesh& mesh = **built;
    // Grown by the agent radius, A covers x -2.15 to 0.65 and B -0.65 to 2.15; the points keep
    // clear of where Recast's simplified outlines may stray (1.3 cells).
    const Vec3 a{-1.4f, 0, 0}, shared{0, 0, 0}, b{1.4f, 0, 0};
    auto open = [&] {
        return std::array{mesh.Covers(a, 0.2f), mesh.Covers(shared, 0.2f), mesh.Covers(b, 0.2f)};
    };
    using Open = std::array<bool, 3>;
    EXPECT_EQ(open(), (Open{false, false, false}));
    EXPECT_GT(mesh.SetObstacleActive(0, false), 0);
    EXPECT_EQ(open(), (Open{true, false, false}));
    EXPECT_GT(mesh.SetObstacleActive(1, false), 0);
    EXPECT_EQ(open(), (Open{true, true, true}));
    EXPECT_GT(mesh.SetObstacleActive(0, true), 0);
    EXPECT_EQ(open(), (Open{false, false, true}));
    EXPECT_EQ(mesh.SetObstacleActive(0, true), 0);  // no change, no polygon switched
}

INSTANTIATE_TEST_SUITE_P(Partitions, NavFootprintsTest,
                         testing::Values(NavPartition::Monotone, NavPartition::Watershed,
                                         NavPartition::Layers));

// A row of small posts, each overlapping the next, makes more overlaps in one tile than there
// are area ids: the mesh still builds and warns; the posts' first overlaps still open, some of the
// row stays cut out for good.
TEST(NavFootprints, MoreOverlapsInATileThanAreaIdsAreCutOutWithAWarning) {
    NavGeometry g;
    g.floors.push_back({{0, -0.5f, 0}, IdentityQuat(), {6, 0.5f, 6}});
    constexpr int kPosts = 40;  // 79 different sets of posts along the row
    for (int i = 0; i < kPosts; ++i)
        g.obstacles.push_back(ObstacleFromSphere({-5.0f + 0.25f * i, 0.5f, 0}, 0.1f));
    LogCapture log;
    auto built = NavMesh::Build(g, {});
    ASSERT_TRUE(built) << built.error();
    EXPECT_EQ(log.Count("different overlaps of obstacles"), 1u) << log.Text();
    NavMesh& mesh = **built;
    for (int i = 0; i < kPosts; ++i) mesh.SetObstacleActive(static_cast<std::size_t>(i), false);
    EXPECT_TRUE(mesh.Covers({-5, 0, 0}, 0.2f));
    int closed = 0;
    for (int i = 0; i < kPosts; ++i) closed += mesh.Covers({-5.0f + 0.25f * i, 0, 0}, 0.2f) ? 0 : 1;
    EXPECT_GT(closed, 0);
}

}  // namespace
