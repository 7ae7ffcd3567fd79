// GameplayScreen: the heads-up display of a round: coins beside the purse icon, level label,
// start countdown, round timer bar (hidden in the shipped HUD: rounds have no time limit), the
// "tornado ready" alert, the live scoreboard (the player's row highlighted), the coins flying to
// the purse and the controls hint of a first round. It holds no game logic: the round controller
// and the player push values in, and it follows StaticData's money as a money listener from its
// onBegin to its onDestroyed (also while hidden). The alert fades and the coins fly in game time;
// the screen's own fades (GuiScreen) run in real time. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "contracts/IChangeMoneyListener.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "screens/FighterMarks.h"
#include "screens/ScoreboardItem.h"
#include "ui/GuiScreen.h"
#include "ui/IHud.h"

namespace ps {

class Character;
class Player;

class GameplayScreen : public GuiScreen, public IChangeMoneyListener, public IHud {
public:
    // [s] game time of the alert's fade in and out.
    static constexpr float TORNADO_ALERT_FADE = 0.3f;
    // Name of the special substitution result that yields the player-facing level number, for
    // level labels that localize themselves ("{fake_level} {level}").
    static constexpr const char* FAKE_LEVEL_SPECIAL = "fake_level";
    // Preference set to 1 once the player has moved and fired the tornado with the hint shown.
    static constexpr const char* HINT_DONE_KEY = "hint_done";
    // [s] game time of a coin's flight to the purse, and of the purse's bounce when it lands.
    static constexpr float COIN_FLIGHT = 0.6f;
    static constexpr float PURSE_BOUNCE = 0.15f;
    // Coins in the air at once at most; a pickup beyond that only counts.
    static constexpr std::size_t MAX_FLYING_COINS = 12;

    Ref<Label> _money;
    Ref<Label> _level;
    Ref<Label> _startCountdown;  // its object is shown and hidden with the countdown
    Ref<Image> _timerFiller;     // only the fill amount is written
    Ref<Label> _tornadoAlert;    // only the alpha of its colour is animated
    std::vector<Ref<ScoreboardItem>> _scoreboardItems;  // at least one row per fighter
    Color _playerRowColor{0.2f, 0.36f, 0.82f, 1.0f};   // the player's row background
    Ref<RectTransform> _purse;       // the icon beside the coins, where picked-up coins fly
    Ref<RectTransform> _flyingCoin;  // inactive template of a flying coin, under this screen
    Ref<SceneObject> _hint;          // the controls hint, inactive unless shown

    GameplayScreen() { _animDuration = 0.5f; }

    // Active exactly when value >= 0; text "START!" when value <= 0, else the number.
    void SetCountdown(std::int32_t value);
    // Fill amount of the timer bar (expected 0..1).
    void SetTimerIndicator(float value);
    // Row i shows fighter i and is activated; rows beyond the fighters are left as they are.
    // The player's row takes _playerRowColor, and the player is watched for the hint; the
    // fighters get the palette look while the colour-blind setting is on.
    void SetScoreboard(std::span<Character* const> characters);
    // The name label of the fighter's row (localized, in the fighter's colour), or null.
    const Label* NameLabelOf(const Character* fighter) const;
    // `scores` in rank order (the round's score table, leader first): the first row owned by
    // each fighter gets that rank; fighters without a row are skipped.
    void UpdateScoreboard(std::span<const std::pair<Character*, float>> scores);
    // Stop the alert's fade where it is and fade its text alpha to 1 (Show) or 0 (Hide) over
    // TORNADO_ALERT_FADE game seconds.
    void ShowTornadoAlert() override;
    void HideTornadoAlert() override;
    void FlyCoin(const Vec3& worldPoint) override;
    void OnMoneyChange(float newValue) override;
    // A round of computer fighters only: the level label shows `levelNumber`; the coins, the
    // purse, the hint and the stick are hidden.
    void ShowComputerOnly(std::int32_t levelNumber);
    // The number the level label shows.
    float LevelNumber() const;
    bool hintShown() const { return _hint && _hint->activeSelf(); }
    // The fighters' colour-blind-safe look, put on and off as the setting changes.
    const FighterMarks& marks() const { return marks_; }

    void onCreate() override;
    void onBegin() override;
    void onTick() override;
    void onLateTick() override;
    void onDestroyed() override;

    static void Reflect(TypeBuilder<GameplayScreen>& t) {
        ReflectAs(t);
        t.Field("_money", &GameplayScreen::_money);
        t.Field("_level", &GameplayScreen::_level);
        t.Field("_startCountdown", &GameplayScreen::_startCountdown);
        t.Field("_timerFiller", &GameplayScreen::_timerFiller);
        t.Field("_tornadoAlert", &GameplayScreen::_tornadoAlert);
        t.Field("_scoreboardItems", &GameplayScreen::_scoreboardItems);
        t.Field("_playerRowColor", &GameplayScreen::_playerRowColor);
        t.Field("_purse", &GameplayScreen::_purse);
        t.Field("_flyingCoin", &GameplayScreen::_flyingCoin);
        t.Field("_hint", &GameplayScreen::_hint);
        t.Operation("ShowTornadoAlert", &GameplayScreen::ShowTornadoAlert);
        t.Operation("HideTornadoAlert", &GameplayScreen::HideTornadoAlert);
    }

private:
    void SetLevelLabel();
    void SetCoinsLabel();
    void FadeTornadoAlert(float alpha);
    // Shows the hint for this player unless the preferences say it was done.
    void WatchForHint(Player& player);
    // Hides the hint for good once the player has both moved and spun.
    void CheckHint();
    void StopWatching();
    RectTransform* FreeFlyingCoin();
    void BouncePurse();

    bool listening_ = false;
    std::int32_t computerOnlyLevel_ = 0;  // > 0: a computer-only round of that level
    Ref<Player> hintPlayer_;              // watched while the hint is up
    EventToken spinToken_ = 0;
    bool hintMoved_ = false, hintSpun_ = false;
    std::vector<Ref<RectTransform>> flyingCoins_;  // copies of the template, reused when idle
    FighterMarks marks_;
};

}  // namespace ps
