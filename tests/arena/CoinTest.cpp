#include <gtest/gtest.h>

#include <cmath>

#include "ArenaTestSupport.h"
#include "arena/LootContainer.h"
#include "arena/Poolable.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"

namespace ps {
namespace {

using test::ArenaWorld;

// A coin from the pool at `at`, its flight started.
DropableCoin& Drop(ArenaWorld& arena, const Vec3& at, const std::string& prefab = "TestCoin") {
    SceneObject* templ = *arena.world.engine().prefabs().Load(prefab);
    SceneObject* copy = arena.pool().QueueObject(templ, at, Quat(1, 0, 0, 0));
    auto* coin = copy->GetComponent<DropableCoin>();
    coin->Init();
    return *coin;
}

TEST(CoinTest, WithTheDefaultLandingHeightTheFlightEndsAfterOneFrameHighAboveTheSpawn) {
    ArenaWorld arena;
    arena.LoadObjects(R"({"name": "Empty"})");
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        Random::Global().Seed(seed);
        DropableCoin& coin = Drop(arena, {3, 1.5f, -2});
        EXPECT_EQ(coin._landingHeight, 249.9f);
        EXPECT_EQ(coin._target.y, 249.9f);
        EXPECT_NEAR(glm::length(Vec2(coin._target.x - 3, coin._target.z + 2)), 1.0f, 1e-5f);
        EXPECT_TRUE(coin._go);

        arena.world.Step();
        // The landing point's x was one frame's travel away at most: x moves by the frame time,
        // the height jumps toward 249.9 along the straight line plus the arc, and the flight is
        // over because the coin is below 249.9.
        const float dt = static_cast<float>(test::TestWorld::kFrame);
        const float toGo = coin._target.x - 3.0f;
        const float d = toGo == 0.0f ? 0.05f : toGo;
        const float x = 3.0f + std::copysign(std::min(dt, std::abs(toGo)), toGo);
        // (seed 2 lands straight across in z: x is there at once, and so is the height)
        const float factor = x == coin._target.x ? 1.0f : std::clamp((x - 3.0f) / d, 0.0f, 1.0f);
        const float base = 1.5f + (249.9f - 1.5f) * factor;
        const float arc = (x - coin._target.x) * ((x - 3.0f) * 2.0f) / (d * (d * -0.25f));
        const Vec3 p = coin.object().position();
        EXPECT_FALSE(coin._go);
        EXPECT_FLOAT_EQ(p.x, x);
        EXPECT_NEAR(p.y, base + arc, 1e-3f);
        EXPECT_GT(p.y, 1.5f + 3.0f);  // hangs out of reach
        EXPECT_EQ(p.z, -2.0f);        // the flight never changes z
        EXPECT_EQ(coin._nextPos, p);
        arena.world.Step(30);
        EXPECT_EQ(coin.object().position(), p);
    }
}

// A landing point straight across in z (the same x, as 90 and 270 degrees give) lands like one
// whose x is a hair away: the x distance is under a frame's travel, so the flight ends in the
// first frame, on the landing height.
TEST(CoinTest, ALandingPointAtTheSameXLandsInTheFirstFrame) {
    ArenaWorld arena;
    arena.LoadObjects(R"({"name": "Empty"})");
    for (const float dx : {0.0f, 1e-6f, 0.01f}) {
        SCOPED_TRACE(dx);
        DropableCoin& coin = Drop(arena, {1, 1.5f, 1});
        coin._landingHeight = 0.3f;
        coin._target = Vec3(1 + dx, 0.3f, 1.6f);
        arena.world.engine().time().SetTimeScale(0.0f);  // paused: it waits in the air
        arena.world.Step();
        EXPECT_TRUE(coin._go);
        EXPECT_EQ(coin.object().position(), Vec3(1, 1.5f, 1));
        arena.world.engine().time().SetTimeScale(1.0f);
        arena.world.Step();
        EXPECT_FALSE(coin._go);
        EXPECT_EQ(coin.object().position(), Vec3(1 + dx, 0.3f, 1));
    }
}

// The shipped coin template lands its coins on the arena floor: out of a breaking crate they hop
// up in an arc and lie within a second, no more than one unit along x from where they started.
TEST(CoinTest, ShippedCoinsHopOutOfABrokenPropAndLandOnTheFloorWithinASecond) {
    ArenaWorld arena(true);
    arena.LoadObjects(R"({"prefab": "Crate", "position": [2, 0, -1],
        "overrides": [{"type": "LootContainer", "_amount": 12}]})");
    arena.world.engine().FindFirst<Prop>()->GetDamage();
    const auto coins = arena.ActiveCoins();
    ASSERT_EQ(coins.size(), 12u);
    const float floor = coins[0]->_landingHeight;
    EXPECT_GE(floor, 0.0f);  // the arena floor is at height 0; a coin's centre lies above it
    EXPECT_LE(floor, 0.5f);
    std::vector<float> highest(coins.size(), -1e9f);
    double landed = 0;
    for (int frame = 0; frame < 120 && landed == 0; ++frame) {
        arena.world.Step();
        bool flying = false;
        for (std::size_t i = 0; i < coins.size(); ++i) {
            highest[i] = std::max(highest[i], coins[i]->object().position().y);
            flying |= coins[i]->_go;
        }
        if (!flying) landed = arena.world.engine().time().time();
    }
    ASSERT_GT(landed, 0.0) << "a coin was still flying after two seconds";
    EXPECT_LE(landed, 1.0 + 1.5 * test::TestWorld::kFrame);
    for (std::size_t i = 0; i < coins.size(); ++i) {
        const Vec3 p = coins[i]->object().position();
        EXPECT_FLOAT_EQ(p.y, floor);
        EXPECT_LE(std::abs(p.x - 2.0f), 1.0f + 1e-5f);
        EXPECT_EQ(p.z, -1.0f);
        EXPECT_GT(highest[i], 1.0f);  // up out of the crate before it falls
    }
}

TEST(CoinTest, APickedPooledCoinGoesBackAfterThreeSecondsWithItsIdleLook) {
    ArenaWorld arena;
    arena.LoadObjects(R"({"name": "Empty"})");
    DropableCoin& coin = Drop(arena, {0, 0, 0});
    MeshRenderer& idle = *coin._coinIdle;
    SceneObject& pickup = *coin._coinPickup;
    Collider& col = *coin._col;
    Poolable& poolable = *coin.GetComponent<Poolable>();

    coin.Pickup();
    EXPECT_FALSE(idle.enabled());
    EXPECT_TRUE(pickup.activeSelf());
    EXPECT_FALSE(col.enabled());
    arena.world.StepSeconds(2.9);
    EXPECT_TRUE(coin.object().activeSelf());
    arena.world.StepSeconds(0.2);
    EXPECT_FALSE(coin.object().activeSelf());
    EXPECT_TRUE(poolable.isFree());
    EXPECT_TRUE(idle.enabled());
    EXPECT_FALSE(pickup.activeSelf());
    EXPECT_TRUE(col.enabled());
    // Taken again, it is the same coin, lying as new.
    DropableCoin& again = Drop(arena, {5, 0, 0});
    EXPECT_EQ(&again, &coin);
    EXPECT_TRUE(idle.IsActiveAndEnabled());
    EXPECT_TRUE(col.IsActiveAndEnabled());
}

TEST(CoinTest, APickedCoinPlacedInTheSceneIsDestroyedThreeSecondsLater) {
    ArenaWorld arena;
    arena.LoadObjects(R"({"prefab": "TestCoin", "name": "Placed"})");
    Ref<DropableCoin> coin = arena.world.engine().FindFirst<DropableCoin>();
    ASSERT_TRUE(coin);
    coin->Pickup();
    arena.world.StepSeconds(2.9);
    EXPECT_TRUE(coin);
    arena.world.StepSeconds(0.2);
    EXPECT_FALSE(coin);
    EXPECT_EQ(arena.world.engine().FindObject("Placed", true), nullptr);
}

}  // namespace
}  // namespace ps
