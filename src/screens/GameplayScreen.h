// GameplayScreen: the heads-up display of a round: coins, level label, start countdown, round
// timer bar, the "tornado ready" alert and the live scoreboard. It holds no game logic: the round
// controller and the player push values in, and it follows StaticData's money as a money listener
// from its onBegin to its onDestroyed (also while hidden). The alert fades in game time; the
// screen's own fades (GuiScreen) run in real time. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "contracts/IChangeMoneyListener.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "screens/ScoreboardItem.h"
#include "ui/GuiScreen.h"
#include "ui/IHud.h"

namespace ps {

class Character;

class GameplayScreen : public GuiScreen, public IChangeMoneyListener, public IHud {
public:
    // [s] game time of the alert's fade in and out.
    static constexpr float TORNADO_ALERT_FADE = 0.3f;
    // Name of the special substitution result that yields the player-facing level number, for
    // level labels that localize themselves ("{fake_level} {level}").
    static constexpr const char* FAKE_LEVEL_SPECIAL = "fake_level";

    Ref<Label> _money;
    Ref<Label> _level;
    Ref<Label> _startCountdown;  // its object is shown and hidden with the countdown
    Ref<Image> _timerFiller;     // only the fill amount is written
    Ref<Label> _tornadoAlert;    // only the alpha of its colour is animated
    std::vector<Ref<ScoreboardItem>> _scoreboardItems;  // at least one row per fighter

    GameplayScreen() { _animDuration = 0.5f; }

    // Active exactly when value >= 0; text "START!" when value <= 0, else the number.
    void SetCountdown(std::int32_t value);
    // Fill amount of the timer bar (expected 0..1).
    void SetTimerIndicator(float value);
    // Row i shows fighter i and is activated; rows beyond the fighters are left as they are.
    void SetScoreboard(std::span<Character* const> characters);
    // `scores` in rank order (the round's score table, leader first): the first row owned by
    // each fighter gets that rank; fighters without a row are skipped.
    void UpdateScoreboard(std::span<const std::pair<Character*, float>> scores);
    // Stop the alert's fade where it is and fade its text alpha to 1 (Show) or 0 (Hide) over
    // TORNADO_ALERT_FADE game seconds.
    void ShowTornadoAlert() override;
    void HideTornadoAlert() override;
    void OnMoneyChange(float newValue) override;

    void onCreate() override;
    void onBegin() override;
    void onDestroyed() override;

    static void Reflect(TypeBuilder<GameplayScreen>& t) {
        ReflectAs(t);
        t.Field("_money", &GameplayScreen::_money);
        t.Field("_level", &GameplayScreen::_level);
        t.Field("_startCountdown", &GameplayScreen::_startCountdown);
        t.Field("_timerFiller", &GameplayScreen::_timerFiller);
        t.Field("_tornadoAlert", &GameplayScreen::_tornadoAlert);
        t.Field("_scoreboardItems", &GameplayScreen::_scoreboardItems);
        t.Operation("ShowTornadoAlert", &GameplayScreen::ShowTornadoAlert);
        t.Operation("HideTornadoAlert", &GameplayScreen::HideTornadoAlert);
    }

private:
    void SetLevelLabel();
    void SetCoinsLabel();
    void FadeTornadoAlert(float alpha);
    bool listening_ = false;
};

}  // namespace ps
