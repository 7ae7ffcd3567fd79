// Every shipped level, played by computer fighters on its real navigation mesh: the mesh builds,
// every counted prop can be walked up to from every fighter spawn, and three fighters clear the
// level in bounded game time without an agent ever leaving the mesh or reaching a non-finite spot.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "ai/AiTestSupport.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/NavigationWorld.h"
#include "round/Level.h"
#include "round/LevelsController.h"
#include "support/ShippedLevels.h"

namespace ps {
namespace {

constexpr int kFighters = 3;
// The first levels slow the fighters down (LevelPace): alone, they take up to two minutes there.
constexpr double kMaxRoundSeconds = 180.0;
// A fighter breaks a prop whose centre is this close across: its weapon box reaches 1.6 m ahead.
constexpr float kReach = 1.6f;

using test::ShippedLevels;

class FightersClearShippedLevelsTest : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string entries = R"({"id": "level", "prefab": "levels/)" + GetParam() +
                              R"(", "active": false},
            {"id": "levels", "name": "Levels", "components": [{"type": "LevelsController",
             "_levels": ["level"], "_testCurrentLevel": 0}]})";
        for (int i = 1; i <= kFighters; ++i)
            entries += "," + test::AiWorld::Fighter(fmt::format("F{}", i), 0, 0);
        arena.Load(entries);
        arena.world.Step();  // the fighters begin before the level is switched on, as in a round
        levels = arena.Find("Levels").GetComponent<LevelsController>();
        levels->OnLevelComplete.Subscribe([this] { ++completions; });
        levels->Init();
        ASSERT_NE(levels->currentLevel(), nullptr);
        level = &levels->currentLevel()->object();
        for (int i = 1; i <= kFighters; ++i) {
            SceneObject* spawn = level->FindChild(fmt::format("Spawns/Fighter Spawn {}", i));
            ASSERT_NE(spawn, nullptr);
            arena.Find(fmt::format("F{}", i)).SetPosition(spawn->position());
        }
        arena.world.Step();  // the level's first frame: it counts its props and hands them over
    }

    // The two pointers below lead into this world's scene and own nothing.
    test::AiWorld arena;
    LevelsController* levels = nullptr;
    SceneObject* level = nullptr;
    int completions = 0;
};

TEST_P(FightersClearShippedLevelsTest, EveryPropCanBeReachedFromEverySpawn) {
    auto* surface = level->GetComponent<NavMeshSurface>();
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(surface->built()) << surface->lastError();
    const NavMesh* mesh = NavigationWorld::Of(arena.world.engine()).mesh();
    ASSERT_NE(mesh, nullptr);
    const Level& counted = *level->GetComponent<Level>();
    // With no props the loops below would check nothing and still pass.
    ASSERT_GT(counted.propsAmount(), 0);
    for (int i = 1; i <= kFighters; ++i) {
        const Vec3 from = level->FindChild(fmt::format("Spawns/Fighter Spawn {}", i))->position();
        for (const Ref<Prop>& prop : counted._props) {
            const Vec3 at = prop->object().position();
            // The walk may stop short of the prop's centre, so having an end point is not enough:
            // the distance still left is compared with kReach.
            const auto end = mesh->WalkEnd(from, at, {3.0f, 2.0f, 3.0f});
            ASSERT_TRUE(end.has_value()) << prop->object().name() << " from spawn " << i;
            // Only x and z count, not height. A walk ending at (2, 1) for a prop at (3, 2) leaves
            // 1.41 m and passes; for a prop at (3.2, 2.2) it leaves 1.70 m and fails.
            EXPECT_LE(glm::length(Vec2(end->x - at.x, end->z - at.z)), kReach)
                << prop->object().name() << " at " << at.x << "," << at.z << " from spawn " << i
                << ": the walk ends at " << end->x << "," << end->z;
        }
    }
}

TEST_P(FightersClearShippedLevelsTest, ThreeFightersClearItStayingOnTheMesh) {
    std::vector<Ai*> fighters;
    for (int i = 1; i <= kFighters; ++i) fighters.push_back(&arena.ai(fmt::format("F{}", i)));
    for (Ai* fighter : fighters) fighter->OnRoundStart();
    // SetUp has already run a frame, so the limit is measured from here and not from zero.
    const double start = arena.world.engine().time().time();
    int frames = 0;
    // Leaves on the first completion or when the time is up; the checks inside run after every
    // frame, so a failure names the first bad one.
    while (completions == 0 && arena.world.engine().time().time() - start < kMaxRoundSeconds) {
        arena.world.Step();
        ++frames;
        for (Ai* fighter : fighters) {
            const Vec3 p = fighter->object().position();
            ASSERT_TRUE(IsFinite(p)) << fighter->object().name() << " at frame " << frames;
            ASSERT_TRUE(fighter->object().GetComponent<NavMeshAgent>()->isOnNavMesh())
                << fighter->object().name() << " left the mesh at frame " << frames << " at " << p.x
                << "," << p.y << "," << p.z;
            // Catches a fighter that sinks or climbs half a metre or more from height 0.
            ASSERT_LT(std::abs(p.y), 0.5f) << fighter->object().name() << " at frame " << frames;
        }
    }
    // 0 means the time ran out. More than 1 means the level reported itself complete again within
    // the same frame, since the loop ends right after it.
    EXPECT_EQ(completions, 1) << level->GetComponent<Level>()->propsAmount() << " props left after "
                              << kMaxRoundSeconds << " s";
}

// The level name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Levels, FightersClearShippedLevelsTest, testing::ValuesIn(ShippedLevels()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace ps
