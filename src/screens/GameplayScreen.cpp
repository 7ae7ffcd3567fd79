/*
 * Turns pushed round state into labels, fills, colours and tweens. SetScoreboard assigns rows to
 * fighters, and later name lookups and rank updates find a row by its owner rather than by
 * position. The hint is a small state machine: WatchForHint subscribes to the player's spin,
 * onTick polls for movement, and CheckHint finishes once both have happened. Flying coins come
 * from a pool in which an inactive object means idle. Tween and event callbacks hold Refs and test
 * them, since the screen or a coin may be gone when they run.
 */
#include "screens/GameplayScreen.h"

#include <algorithm>
#include <string>

#include "fighters/Player.h"
#include "fighters/PlayerInputs.h"
#include "fighters/SimpleJoystick.h"
#include "localization/GameText.h"
#include "localization/QvLocalizationManager.h"
#include "localization/QvLocalizeMe.h"
#include "persistence/StaticData.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/tween/TweenService.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectUtility.h"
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
        auto* player = dynamic_cast<Player*>(characters[i]);
        // The hint does not depend on the scoreboard, so the player is watched even when its row
        // is missing and the loop moves on.
        if (player) WatchForHint(*player);
        if (i >= _scoreboardItems.size() || !_scoreboardItems[i]) {
            log::Error("GameplayScreen '{}': no scoreboard row {} for the round's fighters",
                       object().name(), i);
            continue;
        }
        _scoreboardItems[i]->Init(characters[i]);
        _scoreboardItems[i]->object().SetActive(true);
        if (player)
            if (Image* background = _scoreboardItems[i]->GetComponent<Image>()) background->color = _playerRowColor;
    }
    std::vector<Label*> names;
    // Missing rows give null entries instead of being skipped, which keeps names[i] matched to
    // characters[i]. Bind reads the label colours as the ones to restore, so it comes after the
    // rows are initialised.
    for (std::size_t i = 0; i < characters.size(); ++i)
        names.push_back(i < _scoreboardItems.size() && _scoreboardItems[i] ? _scoreboardItems[i]->_name.get() : nullptr);
    marks_.Bind(characters, names);
}

const Label* GameplayScreen::NameLabelOf(const Character* fighter) const {
    if (!fighter) return nullptr;
    for (const Ref<ScoreboardItem>& row : _scoreboardItems)
        if (row && row->Owner() == fighter) return row->_name.get();
    return nullptr;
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
        // The rank advances even for a fighter without a row: if the second of three has none, the
        // third still gets index 2.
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
    // Stopping the running fade without completing it leaves the alpha where it is, so a hide
    // issued halfway through a show does not jump to full first.
    tweens.KillTarget(_tornadoAlert.get(), /*complete=*/false);
    FadeLabel(tweens, *_tornadoAlert, alpha, TORNADO_ALERT_FADE);
}

void GameplayScreen::ShowComputerOnly(std::int32_t levelNumber) {
    // Zero marks an ordinary round, so the number is raised to at least 1. It is set before
    // SetLevelLabel, which reads it through LevelNumber, and it makes later WatchForHint calls
    // return early.
    computerOnlyLevel_ = std::max<std::int32_t>(levelNumber, 1);
    SetLevelLabel();
    if (_money) _money->object().SetActive(false);
    if (_purse) _purse->object().SetActive(false);
    StopWatching();
    if (_hint) _hint->SetActive(false);
    if (auto* stick = engine().FindFirst<SimpleJoystick>(/*includeInactive=*/true)) stick->object().SetActive(false);
}

float GameplayScreen::LevelNumber() const {
    return computerOnlyLevel_ > 0 ? static_cast<float>(computerOnlyLevel_) : StaticData::CurrentFakeLevel();
}

void GameplayScreen::WatchForHint(Player& player) {
    if (!_hint || computerOnlyLevel_ > 0) return;
    const std::int32_t done = engine().prefs().GetInt(HINT_DONE_KEY, 0);
    if (done == 1) {
        _hint->SetActive(false);
        return;
    }
    if (done != 0)
        log::Warn("GameplayScreen: stored {} is {}, not 0 or 1; the controls hint shows again",
                  HINT_DONE_KEY, done);
    // Drops any earlier subscription first; spinToken_ holds a single token, and overwriting it
    // would leave the former handler attached with no way to remove it.
    StopWatching();
    hintPlayer_ = &player;
    hintMoved_ = hintSpun_ = false;
    spinToken_ = player.OnUltimateStart.Subscribe([self = Ref<GameplayScreen>(this)] {
        if (GameplayScreen* hud = self.get()) {
            hud->hintSpun_ = true;
            hud->CheckHint();
        }
    });
    _hint->SetActive(true);
}

// After the camera and the fighters have moved, so the name tags stand where they are drawn.
void GameplayScreen::onLateTick() {
    marks_.Update(*this, StaticData::ColourBlindPalette());
}

// Keys and the stick both end up in the player's wished direction.
void GameplayScreen::onTick() {
    Player* player = hintPlayer_.get();
    if (!player || hintMoved_) return;
    const auto* inputs = dynamic_cast<const PlayerInputs*>(player->_characterInput.get());
    if (inputs && inputs->moveDirection() != Vec3(0.0f)) {
        hintMoved_ = true;
        CheckHint();
    }
}

void GameplayScreen::CheckHint() {
    if (!hintMoved_ || !hintSpun_) return;
    // May run inside the player's OnUltimateStart handler, so the unsubscription can happen while
    // that event is being raised.
    StopWatching();
    if (_hint) _hint->SetActive(false);
    if (!engine().prefs().SetInt(HINT_DONE_KEY, 1))
        log::Warn("GameplayScreen: {} was not stored; the controls hint shows again next round",
                  HINT_DONE_KEY);
}

// Can be called repeatedly: with no watched player left there is nothing to unsubscribe.
// hintMoved_ and hintSpun_ stay as they are until WatchForHint resets them.
void GameplayScreen::StopWatching() {
    if (Player* player = hintPlayer_.get()) player->OnUltimateStart.Unsubscribe(spinToken_);
    hintPlayer_ = {};
    spinToken_ = 0;
}

// The caller must have checked _flyingCoin. Returns null at the cap or when the copy has no
// RectTransform.
RectTransform* GameplayScreen::FreeFlyingCoin() {
    for (const Ref<RectTransform>& coin : flyingCoins_)
        if (RectTransform* idle = coin.get(); idle && !idle->object().activeSelf()) return idle;
    // Destroyed coins are dropped before counting, so they do not use up the cap of 12.
    std::erase_if(flyingCoins_, [](const Ref<RectTransform>& coin) { return !coin; });
    if (flyingCoins_.size() >= MAX_FLYING_COINS) return nullptr;
    SceneObject& copy = engine().Instantiate(_flyingCoin->object(), {.parent = _flyingCoin->object().parent()});
    // A copy stays inactive until FlyCoin has both end points, so a failed conversion there leaves
    // it idle for the next pickup.
    copy.SetActive(false);
    RectTransform* rect = copy.GetComponent<RectTransform>();
    if (rect) flyingCoins_.emplace_back(rect);
    return rect;
}

void GameplayScreen::FlyCoin(const Vec3& worldPoint) {
    RectTransform* purse = _purse.get();
    if (!_flyingCoin || !purse || !purse->object().activeInHierarchy()) return;
    const Camera* camera = Camera::Main(engine());
    if (!camera) return;
    const Vec3 screen = camera->WorldToScreenPoint(worldPoint);
    if (!(screen.z > 0.0f)) return;  // behind the camera: nowhere to fly from
    RectTransform* coin = FreeFlyingCoin();
    if (!coin) return;
    // The flight aims at the centre of the purse: x 100 and width 60 give 130. The end point is
    // fixed at launch and does not follow a purse that moves later.
    const UiRect target = purse->pixelRect();
    Vec3 from, to;
    if (!ScreenPointToWorldPointInRectangle(*coin, Vec2(screen.x, screen.y), nullptr, from) ||
        !ScreenPointToWorldPointInRectangle(
            *coin, Vec2(target.x + target.width * 0.5f, target.y + target.height * 0.5f), nullptr, to))
        return;
    coin->object().SetActive(true);
    coin->SetPosition(from);
    const Ref<RectTransform> flying(coin);
    const Ref<GameplayScreen> self(this);
    engine()
        .tweens()
        .TweenVec3([flying] { return flying ? flying->position() : Vec3(0.0f); },
                   [flying](const Vec3& at) {
                       if (RectTransform* c = flying.get()) c->SetPosition(at);
                   },
                   to, COIN_FLIGHT)
        .SetEase(Ease::InQuad)
        .SetTarget(coin)
        .OnComplete([flying, self] {
            if (RectTransform* c = flying.get()) c->object().SetActive(false);
            if (GameplayScreen* hud = self.get()) hud->BouncePurse();
        });
}

void GameplayScreen::BouncePurse() {
    RectTransform* purse = _purse.get();
    if (!purse) return;
    TweenService& tweens = engine().tweens();
    // A coin landing during a bounce restarts it: the old tween is stopped so that the two do not
    // write the scale together, then the icon jumps to 1.25 and eases back to 1.
    tweens.KillTarget(purse, /*complete=*/false);
    purse->object().SetLocalScale(Vec3(1.25f, 1.25f, 1.0f));
    const Ref<RectTransform> icon(purse);
    tweens
        .TweenVec3([icon] { return icon ? icon->object().localScale() : Vec3(1.0f); },
                   [icon](const Vec3& scale) {
                       if (RectTransform* p = icon.get()) p->object().SetLocalScale(scale);
                   },
                   Vec3(1.0f), PURSE_BOUNCE)
        .SetEase(Ease::OutQuad)
        .SetTarget(purse);
}

void GameplayScreen::OnMoneyChange(float newValue) {
    if (_money) _money->text = FormatFloat(newValue);
}

void GameplayScreen::onCreate() {
    // Level labels that localize themselves show what this screen shows.
    QvTools::QvLocalizeMe::Substitute::RegisterSpecial(FAKE_LEVEL_SPECIAL, [self = Ref<GameplayScreen>(this)] {
        // The callback can outlive this screen; it then reports the stored level.
        const GameplayScreen* hud = self.get();
        return FormatFloat(hud ? hud->LevelNumber() : StaticData::CurrentFakeLevel());
    });
}

void GameplayScreen::onBegin() {
    SetCoinsLabel();
    SetLevelLabel();
    StaticData::AddChangeMoneyListener(this);
    listening_ = true;
}

void GameplayScreen::onDestroyed() {
    // The flag covers a screen destroyed before its onBegin ran, which never registered.
    if (listening_) StaticData::RemoveChangeMoneyListener(this);
    listening_ = false;
    StopWatching();
    GuiScreen::onDestroyed();
}

void GameplayScreen::SetLevelLabel() {
    if (!_level) return;
    QvTools::QvLocalizationManager* texts = QvTools::QvLocalizationManager::Instance();
    _level->text = FormatFloat(LevelNumber()) + " " +
                   texts->GetLocalText(QvTools::GameText::LEVEL);
}

void GameplayScreen::SetCoinsLabel() {
    if (_money) _money->text = FormatFloat(StaticData::Money());
}

}  // namespace ps
