#include "screens/GameplayScreen.h"

#include <string>

#include "localization/GameText.h"
#include "localization/QvLocalizationManager.h"
#include "localization/QvLocalizeMe.h"
#include "persistence/StaticData.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/tween/TweenService.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiTweens.h"
#include "ui/FormatFloat.h"

namespace ps {

void GameplayScreen::SetCountdown(std::int32_t value) {
    if (!_startCountdown) return;
    _startCountdown->object().SetActive(value >= 0);
    _startCountdown->text = value <= 0 ? std::string("START!") : std::to_string(value);
}

void GameplayScreen::SetTimerIndicator(float value) {
    if (_timerFiller) _timerFiller->SetFillAmount(value);
}

void GameplayScreen::SetScoreboard(std::span<Character* const> characters) {
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (i >= _scoreboardItems.size() || !_scoreboardItems[i]) {
            log::Error("GameplayScreen '{}': no scoreboard row {} for the round's fighters",
                       object().name(), i);
            continue;
        }
        _scoreboardItems[i]->Init(characters[i]);
        _scoreboardItems[i]->object().SetActive(true);
    }
}

void GameplayScreen::UpdateScoreboard(std::span<const std::pair<Character*, float>> scores) {
    std::int32_t index = 0;
    for (const auto& [fighter, score] : scores) {
        for (const Ref<ScoreboardItem>& row : _scoreboardItems) {
            if (row && row->Owner() == fighter) {
                row->UpdateItem(fighter, index, score);
                break;
            }
        }
        ++index;
    }
}

void GameplayScreen::ShowTornadoAlert() {
    FadeTornadoAlert(1.0f);
}
void GameplayScreen::HideTornadoAlert() {
    FadeTornadoAlert(0.0f);
}

void GameplayScreen::FadeTornadoAlert(float alpha) {
    if (!_tornadoAlert) return;
    TweenService& tweens = engine().tweens();
    tweens.KillTarget(_tornadoAlert.get(), /*complete=*/false);
    FadeLabel(tweens, *_tornadoAlert, alpha, TORNADO_ALERT_FADE);
}

void GameplayScreen::OnMoneyChange(float newValue) {
    if (_money) _money->text = FormatFloat(newValue);
}

void GameplayScreen::onCreate() {
    QvTools::QvLocalizeMe::Substitute::RegisterSpecial(
        FAKE_LEVEL_SPECIAL, [] { return FormatFloat(StaticData::CurrentFakeLevel()); });
}

void GameplayScreen::onBegin() {
    SetCoinsLabel();
    SetLevelLabel();
    StaticData::AddChangeMoneyListener(this);
    listening_ = true;
}

void GameplayScreen::onDestroyed() {
    if (listening_) StaticData::RemoveChangeMoneyListener(this);
    listening_ = false;
    GuiScreen::onDestroyed();
}

void GameplayScreen::SetLevelLabel() {
    if (!_level) return;
    QvTools::QvLocalizationManager* texts = QvTools::QvLocalizationManager::Instance();
    _level->text = FormatFloat(StaticData::CurrentFakeLevel()) + " " +
                   texts->GetLocalText(QvTools::GameText::LEVEL);
}

void GameplayScreen::SetCoinsLabel() {
    if (_money) _money->text = FormatFloat(StaticData::Money());
}

}  // namespace ps
