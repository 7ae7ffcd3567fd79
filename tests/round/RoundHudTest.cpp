// What the HUD and the popups tell the player about the round: why it was lost, what it brought,
// the controls hint of a first round and the HUD of a round without a player.
#include <gtest/gtest.h>

#include <functional>

#include "arena/Prop.h"
#include "contracts/TriggerEventReceiver.h"
#include "fighters/MeleeWeapon.h"
#include "fighters/SimpleJoystick.h"
#include "fighters/UltimateMeleeAttack.h"
#include "persistence/GameKeys.h"
#include "platform/core/Device.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/prefs/PrefsStore.h"
#include "round/RoundTestSupport.h"

namespace ps {
namespace {

using test::RoundWorld;

// A barrel beside the player's spot, and the stick with its input sampler.
constexpr const char* kKeg = R"(
  {"id": "keg", "name": "Keg", "position": [1, 0, 0], "components": [
     {"type": "Prop", "_lootContainer": "keg", "_destroyEffects": [{"prefab": "Fx"}]},
     {"type": "LootContainer"}, {"type": "Barrel"}]},)";
constexpr const char* kInputs = R"(
  {"name": "Sticks", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
   "children": [{"id": "joystick", "prefab": "Joystick"}]},
  {"name": "Inputs", "components": [{"type": "InputsManager", "_moveJoystick": "joystick"}]},)";
// The player stays where it is put.
constexpr const char* kKinematic = R"(, "overrides": [{"type": "Rigidbody", "isKinematic": true}])";

// Each way of losing reaches the lose popup through the player, the round controller and the
// popup, named in the player's language; a striker is named after its fighter.
TEST(RoundHudTest, TheLosePopupSaysWhatEndedTheRound) {
    const struct {
        const char* how;
        std::function<void(RoundWorld&)> lose;
        const char* text;
    } cases[] = {
        {"hammer",
         [](RoundWorld& r) {
             auto* hammer = dynamic_cast<MeleeWeapon*>(r.fighter("Red")._characterWeapon.get());
             hammer->AddDamageReceiver(&r.player());
             hammer->Attack();
         },
         "Red's hammer hit you"},
        {"tornado",
         [](RoundWorld& r) {
             auto* tornado = dynamic_cast<UltimateMeleeAttack*>(r.fighter("Blue")._ultimate.get());
             tornado->AddCharge(60);
             tornado->_ultimateTrigger->GetComponent<TriggerEventReceiver>()->OnTriggerEnterAction.Raise(
                 *r.player().GetComponent<Collider>());
         },
         "Blue's tornado caught you"},
        {"barrel",
         [](RoundWorld& r) { r.world.engine().FindObject("Keg")->GetComponent<Prop>()->GetDamage(); },
         "A barrel blew up next to you"},
        {"fall", [](RoundWorld& r) { r.player().object().SetPosition({0, -3, 0}); },
         "You fell off the arena"},
        {"points",
         [](RoundWorld& r) {
             r.Score("Red", 10);
             r.round().End();
         },
         "Red scored more than you"},
        {"unknown strike", [](RoundWorld& r) { r.player().GetDamage(); }, "You were knocked out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        RoundWorld r;
        Device::SetLanguageOverride("en");  // after the world, which resets the device
        r.Load(1, kKinematic, kKeg);
        r.world.StepSeconds(4.1);
        ASSERT_EQ(r.round().roundState(), GameManager::RoundState::Go);
        c.lose(r);
        r.world.StepSeconds(2.1);
        ASSERT_EQ(r.round().roundState(), GameManager::RoundState::End);
        EXPECT_FALSE(r.round().won());
        auto& popup = r.screen<test::CountingLosePopup>();
        EXPECT_EQ(popup.shows, 1);
        EXPECT_EQ(popup._cause->text, c.text);
    }
}

// The hint stays up until the player has both spun and moved (keys count), is stored, and the
// next round, a fresh load of the scene, starts without it.
TEST(RoundHudTest, TheControlsHintGoesOnceThePlayerHasMovedAndSpunAndStaysGone) {
    RoundWorld r;
    r.Load(1, "", kInputs);
    GameplayScreen& hud = r.screen<GameplayScreen>();
    r.world.StepSeconds(4.1);
    ASSERT_EQ(r.player().state(), Character::State::Go);
    EXPECT_TRUE(hud.hintShown());

    r.player()._ultimate->AddCharge(60);
    r.player().StartUltimate();
    r.world.StepSeconds(0.5);
    EXPECT_TRUE(hud.hintShown()) << "spinning alone is not enough";
    EXPECT_EQ(r.Stored(GameplayScreen::HINT_DONE_KEY), -99);

    Input::SetGamepadStick({0.6f, 0.0f});
    r.world.Step(2);
    EXPECT_FALSE(hud.hintShown());
    EXPECT_EQ(r.Stored(GameplayScreen::HINT_DONE_KEY), 1);
    Input::SetGamepadStick({0.0f, 0.0f});

    r.Reload();
    r.world.StepSeconds(4.1);
    EXPECT_FALSE(r.screen<GameplayScreen>().hintShown());
}

// The win popup shows the coins picked up in this round, not the purse.
TEST(RoundHudTest, TheWinPopupShowsTheRoundsCoins) {
    RoundWorld r;
    Device::SetLanguageOverride("en");  // after the world, which resets the device
    ASSERT_TRUE(r.world.engine().prefs().SetFloat(GameKeys::COINS, 40.0f));
    r.Load(1);
    r.world.StepSeconds(4.1);
    for (int n = 0; n < 3; ++n) r.player().OnPickupCoin.Raise();
    r.Score("You", 10);
    r.round().End();
    r.world.StepSeconds(2.1);
    ASSERT_TRUE(r.round().won());
    auto& popup = r.screen<test::CountingWinPopup>();
    ASSERT_EQ(popup.shows, 1);
    EXPECT_EQ(popup._coins->text, "Coins: +3");
}

// Without a player the HUD shows the level being played (through the self-localizing label too)
// and none of the player's widgets.
TEST(RoundHudTest, AComputerOnlyRoundShowsThePlayedLevelAndNoCoinsPurseHintOrStick) {
    RoundWorld r;
    Device::SetLanguageOverride("en");  // after the world, which resets the device
    std::string scene = RoundWorld::Scene(3, "", kInputs);
    const std::string from =
        R"("_characters": ["player", "red", "blue"], "_player": "player", "_levelsController": "levels")";
    scene.replace(scene.find(from), from.size(),
                  R"("_computerOnly": true, "_characters": ["red", "blue"], "_levelsController": "levels")");
    GameManager::RequestLevel(2);
    r.world.LoadScene("Game", scene);
    r.world.Step();
    GameplayScreen& hud = r.screen<GameplayScreen>();
    ASSERT_TRUE(hud.object().activeSelf());
    EXPECT_EQ(hud._level->text, "3 Level");
    EXPECT_FALSE(hud._money->object().activeSelf());
    EXPECT_FALSE(hud._purse->object().activeSelf());
    EXPECT_FALSE(hud.hintShown());
    EXPECT_FALSE(r.world.engine().FindFirst<SimpleJoystick>(true)->object().activeSelf());
    r.world.StepSeconds(4.1);
    EXPECT_EQ(hud._level->text, "3 Level");
}

}  // namespace
}  // namespace ps
