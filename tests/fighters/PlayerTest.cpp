#include <gtest/gtest.h>

#include <cmath>

#include "arena/Coin.h"
#include "fighters/InputsManager.h"
#include "fighters/PlayerInputs.h"
#include "fighters/PlayerMove.h"
#include "fighters/SimpleJoystick.h"
#include "persistence/GameKeys.h"
#include "persistence/StaticData.h"
#include "platform/animation/AnimatorComponent.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PrefsStore.h"
#include "round/RoundTestSupport.h"

namespace ps {
namespace {

using test::RoundWorld;

// The game's stick and its input sampler, and a tuning of the tests' own for the player.
constexpr const char* kInputs = R"(
  {"name": "Sticks", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
   "children": [{"id": "joystick", "prefab": "Joystick"}]},
  {"name": "Inputs", "components": [{"type": "InputsManager", "_moveJoystick": "joystick"}]},)";
constexpr float kSpeed = 6.0f;
constexpr float kMaxChange = 1.0f;

// One round with the player in it; `tuned` gives it the tests' own configuration.
class PlayerRound {
public:
    PlayerRound() {
        r.world.assets().Write("configs/TestPlayerConfig.json",
                               R"({"type": "PlayerConfig", "_moveSpeed": 6, "_rotateSpeed": 720,
            "_scorePerEnemy": 5, "_ultimatePerEnemy": 10, "_ultimateDuration": 5,
            "_animSpeedMultiplier": 1.0, "_maxVelocityChange": 1})");
    }
    // Loads the round and, unless told not to, plays through the countdown: the player is in Go.
    void Start(const std::string& overrides = "", bool countdown = true) {
        r.Load(1,
               R"(, "overrides": [{"type": "Player", "_config": "configs/TestPlayerConfig.json"})" +
                   overrides + "]",
               kInputs);
        if (!countdown) return;
        r.world.StepSeconds(4.1);
        ASSERT_EQ(player().state(), Character::State::Go);
    }
    Player& player() { return r.player(); }
    PlayerMove& mover() { return *dynamic_cast<PlayerMove*>(player()._characterMove.get()); }
    Rigidbody& body() { return *player().GetComponent<Rigidbody>(); }
    std::string AnimState() {
        return std::string(player()._characterAnim->_animator->CurrentStateName());
    }
    // Puts the player's body on the spot at the next physics step, at rest.
    void Place(const Vec3& at) {
        body().SetVelocity(Vec3(0.0f));
        body().MovePosition(at);
    }
    void Release() { InputsManager::Instance()->MoveJoystick()->OnPointerUp(PointerEventData{}); }
    // Counts of the player's OnWin and OnLose.
    int wins = 0, losses = 0;
    void CountOutcomes() {
        player().OnWin.Subscribe([this] { ++wins; });
        player().OnLose.Subscribe([this] { ++losses; });
    }

    RoundWorld r;
};

constexpr const char* kKinematic = R"(, {"type": "Rigidbody", "isKinematic": true})";

// The fall check runs only in Go and only below -0.5; the fall ends the round as a loss.
TEST(PlayerTest, FallingBelowHalfAMetreKillsInGoOnly) {
    struct Case {
        bool started;
        float height;
        bool dies;
    };
    for (const Case& c :
         {Case{true, -0.5f, false}, Case{true, -0.5001f, true}, Case{false, -3.0f, false}}) {
        SCOPED_TRACE(::testing::Message() << c.started << " " << c.height);
        PlayerRound p;
        p.Start(kKinematic, c.started);
        p.player().object().SetPosition({0, c.height, 0});
        p.r.world.Step(3);
        EXPECT_EQ(p.player().IsDead(), c.dies);
        EXPECT_EQ(p.r.round().roundState() == GameManager::RoundState::End, c.dies);
        EXPECT_FALSE(p.r.round().won());
    }
}

TEST(PlayerTest, AnyDeflectionRunsAtFullSpeedAndLettingGoSlowsByTheLimitKeepingTheFacing) {
    PlayerRound p;
    p.Start();
    // Back, away from the fighters: about a third of full travel once past the dead zone.
    Input::SetGamepadStick({0.0f, -0.5f});
    p.r.world.StepSeconds(1.5);
    EXPECT_NEAR(p.body().velocity().z, -kSpeed, 0.05f);
    EXPECT_NEAR(p.body().velocity().x, 0.0f, 0.05f);
    const Vec3 facing = p.player().object().rotation() * Vec3(0, 0, 1);
    EXPECT_NEAR(facing.z, -1.0f, 1e-4f);

    // Let go: the mover takes off at most 1 m/s per 0.02 s step (the floor's friction helps a
    // little), so stopping from 6 m/s takes more than five steps, and it never turns back.
    Input::SetGamepadStick({0.0f, 0.0f});
    const double released = p.r.world.engine().time().time();
    while (p.body().velocity().z < -0.01f && p.r.world.engine().time().time() - released < 1.0) {
        p.r.world.Step();
        EXPECT_LE(p.body().velocity().z, 1e-5f);
    }
    const double stopping = p.r.world.engine().time().time() - released;
    EXPECT_GT(stopping, 5 * 0.02);
    EXPECT_LT(stopping, 0.2);
    p.r.world.StepSeconds(0.5);
    EXPECT_NEAR(p.body().velocity().z, 0.0f, 1e-3f);
    const Vec3 kept = p.player().object().rotation() * Vec3(0, 0, 1);
    EXPECT_NEAR(kept.z, -1.0f, 1e-4f);
}

TEST(PlayerTest, OneStepFromRestChangesEachHorizontalComponentByTheLimitAtMost) {
    PlayerRound p;
    p.Start();
    for (const Vec3 wish : {Vec3(1, 0, 1), Vec3(-3, 0, 0.2f), Vec3(0.001f, 0, -0.001f)}) {
        SCOPED_TRACE(::testing::Message() << wish.x << " " << wish.z);
        p.body().SetVelocity(Vec3(0.0f));
        p.mover().UpdateMoveDirection(wish);
        p.mover().Move();
        const Vec3 v = p.body().velocity();
        const Vec3 full = glm::normalize(wish) * kSpeed;
        EXPECT_NEAR(v.x, std::clamp(full.x, -kMaxChange, kMaxChange), 1e-5f);
        EXPECT_NEAR(v.z, std::clamp(full.z, -kMaxChange, kMaxChange), 1e-5f);
    }
}

TEST(PlayerTest, AHitKillsOnceAndEndsTheRoundAsALoss) {
    PlayerRound p;
    p.Start();
    p.CountOutcomes();
    p.r.Score("You", 20);  // leading does not save a dead player
    p.player().GetDamage();
    EXPECT_TRUE(p.player().IsDead());
    p.r.world.Step();
    EXPECT_EQ(p.r.round().roundState(), GameManager::RoundState::End);
    EXPECT_FALSE(p.r.round().won());
    // Told once: the death says it lost, the round end that follows says nothing more.
    EXPECT_EQ(p.losses, 1);
    EXPECT_EQ(p.wins, 0);
    p.player().GetDamage();
    p.r.world.Step(30);
    EXPECT_EQ(p.losses, 1);
    EXPECT_EQ(p.wins, 0);
    EXPECT_EQ(p.AnimState(), "death");
    EXPECT_EQ(p.r.Stored(GameKeys::FAKE_CURRENT_LEVEL), -99);
}

// A coin and a finish zone, each on its own spot; the player is put on them.
constexpr const char* kCoinAndFinish = R"(
  {"name": "Coin", "prefab": "Coin", "position": [6, 0.9, 0]},
  {"name": "Finish", "tag": "Finish", "position": [-6, 0.9, 0],
   "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1, 1, 1]}]},)";

TEST(PlayerTest, AFinishZoneWinsThePlayerButNotTheRoundAndStopsItsControl) {
    PlayerRound p;
    p.r.Load(1, "", std::string(kInputs) + kCoinAndFinish);
    p.r.world.StepSeconds(4.1);
    p.CountOutcomes();
    Input::SetGamepadStick({1.0f, 0.0f});
    p.Place({-6, 0, 0});
    p.r.world.Step(3);
    EXPECT_EQ(p.player().state(), Character::State::RoundEnd);
    EXPECT_EQ(p.wins, 1);
    EXPECT_EQ(p.r.round().roundState(), GameManager::RoundState::Go);
    const Vec3 direction = p.mover().moveDirection();
    p.r.world.StepSeconds(1);
    EXPECT_EQ(p.mover().moveDirection(), direction) << "input still read";
    EXPECT_EQ(p.AnimState(), "win");

    // No coin once out of Go by a finish zone (and none when dead, below).
    const float money = StaticData::Money();
    p.Place({6, 0, 0});
    p.r.world.Step(3);
    EXPECT_EQ(StaticData::Money(), money);
    EXPECT_TRUE(p.r.world.engine().FindObject("Coin", true)->GetComponent<Collider>()->enabled());
}

// A dead player picks up nothing.
TEST(PlayerTest, ADeadPlayerTouchingACoinLeavesIt) {
    PlayerRound p;
    p.r.Load(1, "", std::string(kInputs) + kCoinAndFinish);
    p.r.world.StepSeconds(4.1);
    p.player().GetDamage();
    p.Place({6, 0, 0});
    p.r.world.Step(3);
    EXPECT_EQ(StaticData::Money(), 0.0f);
    EXPECT_TRUE(p.r.world.engine().FindObject("Coin", true)->GetComponent<Collider>()->enabled());
}

// Crashes in Engine::Frame: the coin switches its own trigger off (Coin::Pickup) while the
// physics step is reporting that very contact. Switched off until the trigger report is mended.
TEST(PlayerTest, ACoinTouchedInGoCountsOnce) {
    PlayerRound p;
    p.r.Load(1, "", std::string(kInputs) + kCoinAndFinish);
    p.r.world.StepSeconds(4.1);
    p.Place({6, 0, 0});
    p.r.world.Step(3);
    EXPECT_EQ(StaticData::Money(), 1.0f);
    EXPECT_FALSE(p.r.world.engine().FindObject("Coin", true)->GetComponent<Collider>()->enabled());
}

// The tornado alert (HUD) follows the charge on the first two levels only.
TEST(PlayerTest, TheTornadoAlertShowsOnFullChargeBelowLevelThreeAndStartingHidesIt) {
    for (const int level : {1, 2, 3}) {
        SCOPED_TRACE(level);
        PlayerRound p;
        ASSERT_TRUE(p.r.world.engine().prefs().SetInt(GameKeys::FAKE_CURRENT_LEVEL, level));
        p.Start("", false);
        if (level > 1) p.r.round().StartGame();  // the first level counts down by itself
        p.r.world.StepSeconds(4.1);
        ASSERT_EQ(p.player().state(), Character::State::Go);
        Label& alert = *p.r.world.engine().FindObject("Alert", true)->GetComponent<Label>();
        p.player()._ultimate->AddCharge(100);
        p.r.world.StepSeconds(0.5);
        EXPECT_NEAR(alert.color.a, level < 3 ? 1.0f : 0.0f, 1e-4f);
        p.Release();
        EXPECT_TRUE(p.player()._ultimate->enabled());
        p.r.world.StepSeconds(0.5);
        EXPECT_NEAR(alert.color.a, 0.0f, 1e-4f);
    }
}

// Releasing the stick fires the ultimate for its charge's share of the full length, once.
TEST(PlayerTest, ReleasingTheStickAtSixtyRunsThreeFifthsOfTheUltimateAndAgainDoesNothing) {
    PlayerRound p;
    p.Start();
    p.player()._ultimate->AddCharge(60);
    p.Release();
    ASSERT_TRUE(p.player()._ultimate->enabled());
    p.r.world.StepSeconds(1.0);
    p.Release();
    p.r.world.StepSeconds(1.9);
    EXPECT_TRUE(p.player()._ultimate->enabled());
    p.r.world.StepSeconds(0.2);  // 3.1 s: 0.6 * 5 s are over
    EXPECT_FALSE(p.player()._ultimate->enabled());
    EXPECT_EQ(p.player()._ultimate->Charge(), 0.0f);
    p.Release();
    EXPECT_FALSE(p.player()._ultimate->enabled());
}

}  // namespace
}  // namespace ps
