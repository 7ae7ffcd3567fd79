#include <functional>

#include <gtest/gtest.h>

#include "NavTestSupport.h"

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

}  // namespace
