#include <gtest/gtest.h>

#include "arena/LinesPool.h"
#include "arena/ObjectPooler.h"
#include "arena/RegisterArenaTypes.h"
#include "arena/TimeDestroyer.h"
#include "support/Recorder.h"
#include "support/TestWorld.h"

using namespace ps;
using ps::test::Journal;
using ps::test::Recorder;

namespace {

class PoolTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterArenaTypes();
        Recorder::Register();
        Journal::Shared().Clear();
        world.assets().Write("prefabs/Coin.json", R"({"name": "Coin",
            "components": [{"type": "Recorder", "label": "coin"}]})");
        world.assets().Write("prefabs/Effect.json", R"({"name": "Effect",
            "components": [{"type": "TimeDestroyer", "_time": 1.0}]})");
    }
    SceneObject* Prefab(const std::string& name) { return *world.engine().prefabs().Load(name); }

    // A scene with one pooler; `items` is the JSON array of itemsToPool.
    ObjectPooler& LoadPooler(const std::string& items, bool loadAsync) {
        world.LoadScene("Pool", R"({"objects": [
          {"id": "pool", "name": "Pool", "components": [
            {"type": "ObjectPooler", "loadAsync": )" +
                                    std::string(loadAsync ? "true" : "false") +
                                    R"(, "itemsToPool": )" + items + R"(,
             "poolFilledEvent": [{"target": "hear", "op": "Ping"}]}]},
          {"id": "hear", "name": "Hear", "components": [{"type": "Recorder", "label": "filled"}]}
        ]})");
        return *world.engine().FindFirst<ObjectPooler>();
    }
    long Count(const std::string& line) {
        const auto& l = Journal::Shared().lines;
        return std::count(l.begin(), l.end(), line);
    }
    test::TestWorld world;
};

TEST_F(PoolTest, FillsAheadOfTimeOnePerFrameAndRaisesTheEventOnce) {
    ObjectPooler& pool = LoadPooler(R"([{"objectToPool": {"prefab": "Coin"}, "amountToPool": 3},
                                        {"objectToPool": {"prefab": "Effect"}, "amountToPool": 0},
                                        {"objectToPool": {"prefab": "Effect"}, "amountToPool": -2}])",
                                    true);
    EXPECT_EQ(ObjectPooler::SharedInstance, &pool);
    EXPECT_FALSE(pool.isFilled());  // onBegin ran in the load frame; the first copy waits a frame
    SceneObject* group = pool.object().FindChild("Coin");
    EXPECT_EQ(group, nullptr);
    world.Step();
    ASSERT_NE(pool.object().FindChild("Coin"), nullptr);
    EXPECT_EQ(pool.object().FindChild("Coin")->children().size(), 1u);
    world.Step(2);
    EXPECT_TRUE(pool.isFilled());
    EXPECT_EQ(pool.object().FindChild("Coin")->children().size(), 3u);
    EXPECT_EQ(Count("filled.ping"), 1);
    EXPECT_EQ(Count("coin.create"), 0);  // free copies sleep until handed out
    world.Step(10);
    EXPECT_EQ(Count("filled.ping"), 1);
}

TEST_F(PoolTest, EmptyItemListIsFilledInTheFrameOfBegin) {
    ObjectPooler& pool = LoadPooler("[]", true);
    EXPECT_TRUE(pool.isFilled());
    EXPECT_EQ(Count("filled.ping"), 1);
}

TEST_F(PoolTest, QueueObjectIsLastInFirstOutAndPlacesUnlessOriginOrZeroRotation) {
    ObjectPooler& pool =
        LoadPooler(R"([{"objectToPool": {"prefab": "Coin"}, "amountToPool": 2}])", false);
    SceneObject* coin = Prefab("Coin");
    SceneObject* group = pool.object().FindChild("Coin");
    ASSERT_EQ(group->children().size(), 2u);
    SceneObject* newest = group->children()[1];

    const Quat turned = EulerDegrees({0, 90, 0});
    SceneObject* a = pool.QueueObject(coin, {1, 2, 3}, turned);
    EXPECT_EQ(a, newest);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(a->parent(), group);  // handed-out copies stay under their group
    EXPECT_NEAR(a->position().y, 2.0f, 1e-5f);
    EXPECT_EQ(Count("coin.create"), 1);
    EXPECT_EQ(Count("coin.enabled"), 1);

    a->GetComponent<Poolable>()->ReturnToPool();
    EXPECT_FALSE(a->activeSelf());
    SceneObject* again = pool.QueueObject(coin, Vec3(0.0f), Quat(0, 0, 0, 0));
    EXPECT_EQ(again, a);
    EXPECT_NEAR(again->position().y, 2.0f, 1e-5f);  // the origin means "leave it where it was"
    EXPECT_NEAR(glm::dot(again->rotation(), turned), 1.0f, 1e-5f);  // all-zero rotation: kept
    again->GetComponent<Poolable>()->ReturnToPool();
    SceneObject* identity = pool.QueueObject(coin, Vec3(0.0f), IdentityQuat());
    EXPECT_NEAR(glm::dot(identity->rotation(), IdentityQuat()), 1.0f, 1e-5f);

    // No free copy left after two takes: the third is made on the spot.
    pool.QueueObject(coin, Vec3(0.0f), IdentityQuat());
    pool.QueueObject(coin, Vec3(0.0f), IdentityQuat());
    EXPECT_EQ(group->children().size(), 3u);
}

TEST_F(PoolTest, TemplatesWithTheSameNameShareAGroupButNotAFreeList) {
    ObjectPooler& pool = LoadPooler("[]", false);
    SceneObject& first = world.Create("Twin");
    SceneObject& second = world.Create("Twin");
    SceneObject* a = pool.QueueObject(&first, {1, 0, 0}, IdentityQuat());
    SceneObject* b = pool.QueueObject(&second, {2, 0, 0}, IdentityQuat());
    a->GetComponent<Poolable>()->ReturnToPool();
    b->GetComponent<Poolable>()->ReturnToPool();
    EXPECT_EQ(a->parent(), b->parent());
    EXPECT_EQ(pool.QueueObject(&first, Vec3(0.0f), IdentityQuat()), a);
    EXPECT_EQ(pool.QueueObject(&second, Vec3(0.0f), IdentityQuat()), b);
}

TEST_F(PoolTest, PoolerMarkedToSurviveLoadsKeepsItsCopies) {
    world.LoadScene("Pool", R"({"objects": [{"name": "Pool", "components": [{"type": "ObjectPooler",
        "DDOL": true, "itemsToPool": [{"objectToPool": {"prefab": "Coin"}, "amountToPool": 2}]}]}]})");
    ObjectPooler* pool = ObjectPooler::SharedInstance;
    world.LoadScene("Other", R"({"objects": [{"name": "Nothing"}]})");
    EXPECT_EQ(ObjectPooler::SharedInstance, pool);
    EXPECT_EQ(&pool->object().scene(), &world.engine().persistentScene());
    EXPECT_EQ(pool->object().FindChild("Coin")->children().size(), 2u);
}

// Mended: what the kept pool handed out in one scene comes back when the next one starts, so a
// coin left lying in one round is not lying in the next level (nor do the copies pile up), and a
// return it had asked for later cannot pull it out of the next round.
TEST_F(PoolTest, ASceneChangeTakesBackEveryCopyTheKeptPoolHandedOut) {
    world.LoadScene("Pool", R"({"objects": [{"name": "Pool", "components": [{"type": "ObjectPooler",
        "DDOL": true, "itemsToPool": [{"objectToPool": {"prefab": "Coin"}, "amountToPool": 2},
                                      {"objectToPool": {"prefab": "Effect"}, "amountToPool": 1}]}]}]})");
    ObjectPooler* pool = ObjectPooler::SharedInstance;
    SceneObject* coin = pool->QueueObject(Prefab("Coin"), Vec3(3, 0, 0), IdentityQuat());
    SceneObject* effect = pool->QueueObject(Prefab("Effect"), Vec3(0.0f), IdentityQuat());
    ASSERT_TRUE(coin && effect && coin->activeSelf() && effect->activeSelf());
    coin->GetComponent<Poolable>()->Invoke("ReturnToPool", 2.0);
    world.LoadScene("Other", R"({"objects": [{"name": "Nothing"}]})");
    EXPECT_FALSE(coin->activeSelf());
    EXPECT_FALSE(effect->activeSelf());
    // Back in the free lists: handed out again next, and the old timer does not reach it.
    EXPECT_EQ(pool->QueueObject(Prefab("Coin"), Vec3(0.0f), IdentityQuat()), coin);
    world.StepSeconds(2.5);
    EXPECT_TRUE(coin->activeSelf()) << "a return asked for in the last scene took it back";
}

TEST_F(PoolTest, TimeDestroyerReturnsPooledCopiesAndDestroysOthers) {
    ObjectPooler& pool = LoadPooler("[]", false);
    SceneObject* effect = Prefab("Effect");
    SceneObject* copy = pool.QueueObject(effect, {0, 1, 0}, IdentityQuat());
    world.StepSeconds(0.5);
    // Returned early and taken again: a second delayed call is scheduled for the new activation.
    copy->GetComponent<Poolable>()->ReturnToPool();
    ASSERT_EQ(pool.QueueObject(effect, Vec3(0.0f), IdentityQuat()), copy);
    auto* destroyer = copy->GetComponent<TimeDestroyer>();
    EXPECT_TRUE(destroyer->IsInvoking("DestroyByTime"));
    world.StepSeconds(0.55);  // the first call runs and cancels the one still pending
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_FALSE(destroyer->IsInvoking("DestroyByTime"));
    EXPECT_EQ(pool.QueueObject(effect, Vec3(0.0f), IdentityQuat()), copy);  // filed exactly once

    world.engine().Instantiate(*effect);  // not from a pool
    EXPECT_EQ(world.engine().FindAll<TimeDestroyer>(true).size(), 2u);
    world.StepSeconds(1.05);
    const auto left = world.engine().FindAll<TimeDestroyer>(true);
    ASSERT_EQ(left.size(), 1u);  // the loose copy was destroyed, the pooled one kept
    EXPECT_EQ(&left[0]->object(), copy);
}

TEST_F(PoolTest, NegativeLifetimeIsRefusedAtLoad) {
    world.assets().Write("scenes/Bad.json", R"({"objects": [{"components": [
        {"type": "TimeDestroyer", "_time": -1}]}]})");
    world.engine().LoadScene("Bad");
    world.Step();
    ASSERT_TRUE(world.engine().fatalError());
    EXPECT_NE(
        world.engine().fatalError()->find("objects[0].components[0]._time: must be at least 0"),
        std::string::npos)
        << *world.engine().fatalError();
}

TEST_F(PoolTest, LinesPoolReparentsKeepingLocalTransform) {
    auto& lines = world.Add<LinesPool>("Lines");
    lines.object().SetLocalPosition({10, 0, 0});
    SceneObject& templ = world.Create("Line");
    templ.SetLocalPosition({1, 0, 0});
    lines.m_objectToPool = &templ;
    lines.m_amountToPool = 2;
    lines.SpawnPool();
    EXPECT_EQ(lines.freeCount(), 2u);
    SceneObject* line = lines.QueueLine();
    EXPECT_TRUE(line->activeSelf());
    EXPECT_EQ(line->parent(), &lines.object());
    EXPECT_NEAR(line->position().x, 11.0f, 1e-5f);  // local (1,0,0) under the pool
    EXPECT_EQ(lines.freeCount(), 1u);
    lines.QueueLine();
    lines.QueueLine();  // none free: a new copy
    EXPECT_EQ(lines.object().children().size(), 3u);
}

// The shipped loading scene's shape: a kept pooler filling over frames and, when it is filled,
// calling SpawnPool on a LinesPool of the same scene.
constexpr const char* kLoadingLike = R"({"objects": [
  {"id": "pool", "name": "ObjectPooler", "components": [{"type": "ObjectPooler", "DDOL": true,
    "loadAsync": true, "itemsToPool": [{"objectToPool": {"prefab": "Coin"}, "amountToPool": 6}],
    "poolFilledEvent": [{"target": "lines", "op": "SpawnPool"}, {"target": "hear", "op": "Ping"}]}]},
  {"id": "lines", "name": "LinesPool", "components": [
    {"type": "LinesPool", "m_objectToPool": {"prefab": "Coin"}, "m_amountToPool": 2}]},
  {"id": "hear", "name": "Hear", "components": [{"type": "Recorder", "label": "filled"}]}
]})";

TEST_F(PoolTest, LeavingTheSceneBeforeTheKeptPoolIsFilledReachesNothingOfIt) {
    world.LoadScene("Loading", kLoadingLike);
    world.Step(2);
    world.LoadScene("Game", R"({"objects": []})");
    world.Step(10);  // the pool fills and raises its event at the freed LinesPool
    ASSERT_NE(ObjectPooler::SharedInstance, nullptr);
    EXPECT_TRUE(ObjectPooler::SharedInstance->isFilled());
    EXPECT_EQ(Count("filled.ping"), 0);
    EXPECT_EQ(world.engine().FindAll<LinesPool>(true).size(), 0u);
}

TEST_F(PoolTest, EnteringTheLoadingSceneAgainReusesTheKeptPool) {
    world.LoadScene("Loading", kLoadingLike);
    world.Step(8);
    ObjectPooler* shared = ObjectPooler::SharedInstance;
    ASSERT_TRUE(shared && shared->isFilled());
    EXPECT_EQ(Count("filled.ping"), 1);
    const std::size_t kept = world.engine().persistentScene().objectCount();
    for (int pass = 0; pass < 3; ++pass) {
        world.LoadScene("Game", R"({"objects": []})");
        world.LoadScene("Loading", kLoadingLike);
        world.Step(8);
    }
    EXPECT_EQ(ObjectPooler::SharedInstance, shared);
    EXPECT_EQ(world.engine().persistentScene().objectCount(), kept);
    EXPECT_EQ(Count("filled.ping"), 4);  // each pass's scene still hears that the pool is filled
    EXPECT_EQ(world.engine().FindFirst<LinesPool>()->freeCount(), 2u);
}

TEST_F(PoolTest, NeverHandsOutAFreedOrAlreadyTakenCopy) {
    ObjectPooler& pool =
        LoadPooler(R"([{"objectToPool": {"prefab": "Coin"}, "amountToPool": 2}])", false);
    SceneObject* coin = Prefab("Coin");
    SceneObject* group = pool.object().FindChild("Coin");
    SceneObject* doomed = group->children()[1];  // the next to be handed out
    world.engine().Destroy(*doomed);             // by someone else, while free
    SceneObject* taken = pool.QueueObject(coin, Vec3(0.0f), IdentityQuat());
    EXPECT_NE(taken, doomed);
    world.Step();
    SceneObject* fresh = pool.QueueObject(coin, Vec3(0.0f), IdentityQuat());  // made anew
    EXPECT_NE(fresh, taken);

    // Given back twice (early, then by its timer): filed once, so two takes differ.
    taken->GetComponent<Poolable>()->ReturnToPool();
    taken->GetComponent<Poolable>()->ReturnToPool();
    SceneObject* first = pool.QueueObject(coin, Vec3(0.0f), IdentityQuat());
    SceneObject* second = pool.QueueObject(coin, Vec3(0.0f), IdentityQuat());
    EXPECT_EQ(first, taken);
    EXPECT_NE(second, first);

    auto& lines = world.Add<LinesPool>("Lines");
    lines.m_objectToPool = coin;
    lines.m_amountToPool = 1;
    lines.SpawnPool();
    SceneObject* line = lines.QueueLine();
    line->GetComponent<Poolable>()->ReturnToPool();
    line->GetComponent<Poolable>()->ReturnToPool();
    EXPECT_EQ(lines.freeCount(), 1u);
}

}  // namespace
