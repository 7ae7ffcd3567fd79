/*
 * Runs one round from scene load to verdict and saves the level that follows. onBegin wires the
 * fighters' events into _scores and _brokenProps and readies the level; StartGame then runs
 * Countdown, which ends in OnRoundStart and moves the state from Prepare to Go. Score events
 * update and re-sort the table until End asks RoundVerdict for a decision; DecideRound then closes
 * the table, tells the listeners and goes on to OnWin or OnLose. Nothing moves the state back, so
 * another round needs a new scene load, and what must outlive that load goes through StaticData or
 * the static members.
 */
#include "round/GameManager.h"

#include <algorithm>

#include "ads/AdsController.h"
#include "camera/CameraFollow.h"
#include "fighters/Character.h"
#include "fighters/Player.h"
#include "markers/NavigationManager.h"
#include "persistence/Loading.h"
#include "persistence/StaticData.h"
#include "platform/audio/SoundSystem.h"
#include "platform/core/Log.h"
#include "platform/core/StaticState.h"
#include "platform/scene/Engine.h"
#include "round/Level.h"
#include "round/LevelSounds.h"
#include "round/LevelsController.h"
#include "round/RoundVerdict.h"
#include "screens/GameplayScreen.h"
#include "screens/LosePopup.h"
#include "screens/MainMenuScreen.h"
#include "screens/WinPopup.h"
#include "ui/GuiManager.h"
#include "ui/IHud.h"

namespace ps {

namespace {
// The initialiser is what matters: it hands the reset to StaticState during static initialisation.
const bool registered = StaticState::Register([] { GameManager::ResetForTests(); });
constexpr const char* kGameScene = "Game";
constexpr std::int32_t kLoopStart = 2;  // after the last level, play goes on here

// The HUD the player also finds, with the rest of its interface.
GameplayScreen* Hud() { return dynamic_cast<GameplayScreen*>(FindHud()); }
}  // namespace

void GameManager::ResetForTests() {
    // These are statics, so they outlive a controller and would carry over from one test to the
    // next.
    _instance = nullptr;
    _startAdsShowed = false;
    _requestedLevel = 0;
}

void GameManager::Reflect(TypeBuilder<GameManager>& t) {
    t.Field("_characters", &GameManager::_characters).AtMostItems(64);
    t.Field("_player", &GameManager::_player);
    t.Field("_winParticles", &GameManager::_winParticles).AtMostItems(64);
    t.Field("_winSounds", &GameManager::_winSounds).AtMostItems(64);
    t.Field("_loseSounds", &GameManager::_loseSounds).AtMostItems(64);
    t.Field("_cameraFollow", &GameManager::_cameraFollow);
    t.Field("_levelsController", &GameManager::_levelsController);
    t.Field("_levelSounds", &GameManager::_levelSounds);
    t.Field("_computerOnly", &GameManager::_computerOnly);
    t.Field("_loop", &GameManager::_loop);
    t.Field("_nextLevelDelay", &GameManager::_nextLevelDelay).AtLeast(0.0).AtMost(60.0);
    t.Field("_navigationManager", &GameManager::_navigationManager);
    t.Operation("StartGame", &GameManager::StartGame);
    t.Operation("End", &GameManager::End);
    t.Operation("NextLevel", &GameManager::NextLevel);
}

// The pointers in the copy are raw, so use them before a fighter can be freed.
GameManager::ScoreTable GameManager::Scores() const {
    ScoreTable table;
    FillScores(table);
    return table;
}

void GameManager::FillScores(ScoreTable& out) const {
    out.clear();
    for (const auto& [fighter, score] : _scores)
        if (Character* c = fighter.get()) out.emplace_back(c, score);
}

// _brokenProps keeps the order of _characters while _scores is re-sorted on every score, so the
// two rows of a fighter are matched by pointer, not by index.
std::vector<GameManager::FighterResult> GameManager::Results() const {
    std::vector<FighterResult> out;
    for (const auto& [ref, props] : _brokenProps) {
        Character* fighter = ref.get();
        if (!fighter) continue;
        float score = 0.0f;
        for (const auto& [scored, value] : _scores)
            if (scored.get() == fighter) score = value;
        out.push_back({fighter, props, score});
    }
    return out;
}

// Start 12 and verdict 72.5 give 60.5 however late it is asked; before the verdict the current
// time stands in for the end.
double GameManager::roundSeconds() const {
    if (!_startTime) return 0.0;
    return _endTime.value_or(engine().time().time()) - *_startTime;
}

void GameManager::onCreate() {
    _instance = this;
    if (_computerOnly) return;  // the stored progression is the player's
    _currentLevel = StaticData::CurrentLevel();
    _fakeCurrentLevel = StaticData::FakeLevel();
    _fakeBeforeWin = _fakeCurrentLevel;
}

void GameManager::onDestroyed() {
    // A newer controller may already have registered itself, and its pointer must not be cleared
    // by the old one.
    if (_instance == this) _instance = nullptr;
}

void GameManager::onBegin() {
    LevelsController* levels = _levelsController.get();
    if (_computerOnly && !levels) {
        log::Error("GameManager '{}': computer-only play needs a levels controller",
                   object().name());
        return;
    }
    // The subscriptions below can outlive this controller, so they hold a Ref and look it up at
    // each event instead of capturing this.
    Ref<GameManager> self(this);
    if (Player* player = _computerOnly ? nullptr : _player.get())
        player->OnPickupCoin.Subscribe([self] {
            StaticData::AddMoney(1.0f);
            if (GameManager* round = self.get()) round->_roundCoins += 1.0f;
        });
    for (const Ref<Character>& ref : _characters) {
        Character* fighter = ref.get();
        if (!fighter) continue;
        _scores.emplace_back(fighter, 0.0f);
        // The row index stays valid because _brokenProps is never sorted or shortened; a pointer
        // into it would dangle when a later emplace_back moves the storage.
        const std::size_t row = _brokenProps.size();
        _brokenProps.emplace_back(fighter, 0);
        // Breaks after the verdict are not counted, as scores are not.
        auto broke = [self, row] {
            GameManager* round = self.get();
            if (round && round->_roundState != RoundState::End) ++round->_brokenProps[row].second;
        };
        if (CharacterWeapon* weapon = fighter->_characterWeapon.get())
            weapon->OnEnemyDeath.Subscribe(broke);
        if (UltimateAttack* ultimate = fighter->_ultimate.get())
            ultimate->OnEnemyDeath.Subscribe(broke);
        if (ComboController* combo = fighter->_comboController.get())
            combo->OnScoreChanged.Subscribe([self](Character* owner, float value) {
                if (GameManager* round = self.get()) round->OnScoreChanged(owner, value);
            });
        AddListener(fighter);
    }
    if (GameplayScreen* hud = Hud()) {
        // Set only here: without a HUD at this moment, OnScoreChanged keeps the table but sends no
        // scoreboard updates for the whole round.
        _scoreboardBound = true;
        std::vector<Character*> fighters;
        for (const auto& [fighter, score] : _scores) fighters.push_back(fighter.get());
        hud->SetScoreboard(fighters);
    }
    if (levels) {
        levels->OnLevelComplete.Subscribe([self] {
            if (GameManager* round = self.get()) {
                // Set before End so that the flag is already right when listeners hear OnRoundEnd.
                round->_levelCompleted = true;
                round->End();
            }
        });
        if (_computerOnly) {
            const std::int32_t count = levels->LevelsAmount();
            // With 5 levels a request for 7 plays index 4 and a negative one plays 0; an empty
            // list gives 0.
            _currentLevel = count > 0 ? std::clamp(_requestedLevel, 0, count - 1) : 0;
            levels->_testCurrentLevel = _currentLevel;
        } else {
            KeepLevelInList();
        }
        // The level index must be settled by now, by the clamp or by KeepLevelInList, and
        // currentLevel is read only after Init.
        levels->Init();
        if (const Level* level = levels->currentLevel()) {
            // No score has come in yet, so this is still the order of _characters, which decides
            // who gets which spawn point.
            std::vector<Character*> fighters;
            for (const auto& [fighter, score] : _scores) fighters.push_back(fighter.get());
            level->StandOnSpawns(fighters);
        }
    }
    // Added after the fighters, so they hear OnRoundStart while the state is still Prepare and the
    // start time is unset.
    AddListener(this);
    if (_computerOnly)
        if (GameplayScreen* hud = Hud()) hud->ShowComputerOnly(_currentLevel + 1);
    // Shown level 1 and computer-only rounds skip the menu and count down at once; any other round
    // waits for a StartGame call.
    if (_computerOnly || _fakeCurrentLevel == 1) {
        if (GuiManager* gui = GuiManager::Instance()) {
            // At once: a fade out would show the menu of a round that never waits for it.
            gui->HideScreenNow<MainMenuScreen>();
            gui->ShowScreen<GameplayScreen>();
        }
        StartGame();
    }
    // The start interstitial, once per run: never in the very first game after installation.
    if (_computerOnly) return;
    if (StaticData::FirstLoad()) {
        // Only the flag is cleared here, _startAdsShowed stays false, so the second game of that
        // same run does ask for the ad.
        StaticData::SetFirstLoad(false);
    } else if (!_startAdsShowed) {
        // Only a start interstitial handed to the service counts; otherwise the next game asks.
        if (AdsController* ads = AdsController::Instance()) _startAdsShowed = ads->ShowStart();
    }
}

// Needs _levelsController to be set, which onBegin has checked. An index past the end is folded
// into the looping part: with 5 levels a stored 7 becomes 2 + (7 - 2) % 3 = 4. With 2 levels there
// is no such part, and a stored 5 becomes 5 % 2 = 1. The shown number is left alone.
void GameManager::KeepLevelInList() {
    const std::int32_t count = _levelsController->LevelsAmount();
    if (count <= 0 || (_currentLevel >= 0 && _currentLevel < count)) return;
    const std::int32_t stored = _currentLevel;
    if (_currentLevel < 0)
        _currentLevel = 0;
    else if (count > kLoopStart)
        _currentLevel = kLoopStart + (_currentLevel - kLoopStart) % (count - kLoopStart);
    else
        _currentLevel = _currentLevel % count;
    log::Error("GameManager: stored level {} is not one of the {} levels; playing level {}", stored,
               count, _currentLevel);
    StaticData::SetLevels(_currentLevel, _fakeCurrentLevel);
}

void GameManager::StartGame() {
    // A double tap on play (the menu takes input while it fades out) would count down twice and
    // start the round twice.
    if (_countdownStarted || _roundState != RoundState::Prepare) return;
    _countdownStarted = true;
    StartRoutine(Countdown());
}

// Null and repeated listeners are ignored, so nobody hears the start or the end twice. Entries of
// freed listeners stay in the list and are skipped when it is walked.
void GameManager::AddListener(IGlobalListener* listener) {
    if (!listener) return;
    for (const Ref<IGlobalListener>& known : _listeners)
        if (known.get() == listener) return;
    _listeners.emplace_back(listener);
}

Routine GameManager::Countdown() {
    if (GuiManager* gui = GuiManager::Instance()) gui->ShowScreen<GameplayScreen>();
    // The HUD gets 2, 1, 0 and -1, one second apart; the loop leaves after -1, so the round starts
    // about four game seconds after StartGame.
    for (std::int32_t counter = 3;;) {
        co_await WaitSeconds(1.0);
        --counter;
        if (GameplayScreen* hud = Hud()) hud->SetCountdown(counter);
        if (counter < 0) break;
    }
    // A round that ended during the countdown (the player fell, was struck) stays over: starting
    // it now would put a dead player back on its feet.
    if (_roundState != RoundState::Prepare || _endAsked) co_return;
    // A copy: a listener may add or free others while it hears the start.
    const std::vector<Ref<IGlobalListener>> listeners = _listeners;
    for (const Ref<IGlobalListener>& ref : listeners)
        if (IGlobalListener* listener = ref.get()) listener->OnRoundStart();
}

void GameManager::OnRoundStart() {
    _roundState = RoundState::Go;
    _startTime = engine().time().time();
}

void GameManager::OnScoreChanged(Character* owner, float value) {
    // Fighters may still strike after the verdict; the table stays the one it was made on.
    if (_roundState == RoundState::End) {
        log::Debug("GameManager: {:g} for {} after the round was decided, not counted", value,
                   owner ? owner->object().name() : "nobody");
        return;
    }
    // The value is an amount to add, not a new total.
    for (auto& [fighter, score] : _scores)
        if (fighter.get() == owner) score += value;
    SortScores();
    if (!_scoreboardBound) return;
    if (GameplayScreen* hud = Hud()) {
        FillScores(_hudTable);
        hud->UpdateScoreboard(_hudTable);
        _hudTable.clear();
    }
}

void GameManager::SortScores() {
    // Stability settles ties: a fighter who draws level at 3 to 3 stays behind the earlier one
    // until its score is strictly higher.
    std::stable_sort(_scores.begin(), _scores.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
}

// Only the request is noted here. The state stays as it was until DecideRound, so OnScoreChanged
// still adds strikes that land in between, while _endAsked keeps Countdown from starting the round
// and drops further requests.
void GameManager::End() {
    if (_roundState == RoundState::End || _endAsked) return;
    _endAsked = true;
    RoundVerdict::Ask(engine(), *this);
}

void GameManager::DecideRound() {
    if (_roundState == RoundState::End) return;
    SortScores();
    // The first row whose fighter still exists wins; freed fighters are passed over, and with none
    // left the winner is null.
    Character* leader = nullptr;
    for (const auto& [fighter, score] : _scores)
        if ((leader = fighter.get())) break;
    _winner = leader;
    // From here on the table is the one the round was decided on.
    _roundState = RoundState::End;
    _endTime = engine().time().time();
    // The state and end time are set before this call, so a score or an End raised by a listener
    // is ignored and roundSeconds is final. _won is worked out only afterwards, so won() still
    // reads false inside OnRoundEnd. The copy lets listeners change the list meanwhile.
    const std::vector<Ref<IGlobalListener>> listeners = _listeners;
    for (const Ref<IGlobalListener>& ref : listeners)
        if (IGlobalListener* listener = ref.get()) listener->OnRoundEnd(leader);
    if (_computerOnly) {
        log::Info("GameManager: level {} over: {} leads with {:g}", _currentLevel + 1,
                  leader ? leader->object().name() : "nobody",
                  _scores.empty() ? 0.0f : _scores.front().second);
        if (_loop) StartRoutine(NextLevelLater());
        return;
    }
    auto* player = dynamic_cast<Player*>(leader);
    // Leading is not enough: a player who tops the table but is dead loses.
    _won = player && !player->IsDead();
    log::Info("GameManager: round over on level {} (shown {}): {} leads with {:g}, the round is {}",
              _currentLevel + 1, _fakeCurrentLevel, leader ? leader->object().name() : "nobody",
              _scores.empty() ? 0.0f : _scores.front().second, _won ? "won" : "lost");
    if (_won)
        OnWin();
    else
        OnLose();
}

void GameManager::OnWin() {
    if (LevelSounds* sounds = _levelSounds.get()) {
        sounds->PlayWinSound();
        sounds->PlayParticlesSound();
    }
    for (const Ref<ParticleSystem>& ref : _winParticles)
        if (ParticleSystem* effect = ref.get()) {
            effect->SetLooping(true);
            effect->Play();
        }
    for (const std::string& clip : _winSounds) SoundOf(engine()).Play(clip);
    if (CameraFollow* camera = _cameraFollow.get()) camera->WinAnim();
    // Must come before SetNextLevel, which overwrites _currentLevel; Restart gives this value
    // back. The advance is stored now, before the popup appears.
    _prevLevel = _currentLevel;
    SetNextLevel();
    StartRoutine(ShowFinalPopup(true));
}

void GameManager::OnLose() {
    _prevLevel = _currentLevel;
    StartRoutine(ShowFinalPopup(false));
    for (const std::string& clip : _loseSounds) SoundOf(engine()).Play(clip);
}

Routine GameManager::ShowFinalPopup(bool win) {
    co_await WaitSeconds(2.0);
    // Looked up after the wait, since the manager may have gone in those two seconds.
    GuiManager* gui = GuiManager::Instance();
    if (!gui) co_return;
    if (win) {
        gui->ShowScreen<WinPopup>();
        co_return;
    }
    // The cause is filled in before the popup is shown; without a player an empty DeathCause is
    // passed.
    if (auto* lose = dynamic_cast<LosePopup*>(gui->GetScreen<LosePopup>())) {
        const Player* player = _player.get();
        lose->ShowCause(player ? player->deathCause() : DeathCause{}, _winner.get());
    }
    gui->ShowScreen<LosePopup>();
}

// With 5 levels the index runs 0, 1, 2, 3, 4, 2, 3 and so on; with 2 it runs 0, 1, 0. The test for
// the last level is an equality, so it relies on KeepLevelInList having put the index inside the
// list. The shown number does not wrap and keeps rising to its bound.
void GameManager::SetNextLevel() {
    const std::int32_t count = _levelsController ? _levelsController->LevelsAmount() : 0;
    // With fewer levels than the loop needs, play wraps to the first instead of leaving the list.
    if (count > kLoopStart)
        _currentLevel = _currentLevel + 1 == count ? kLoopStart : _currentLevel + 1;
    else
        _currentLevel = count > 0 ? (_currentLevel + 1) % count : 0;
    // The shown number stops at its bound rather than overflow.
    _fakeBeforeWin = _fakeCurrentLevel;
    _fakeCurrentLevel = std::min(_fakeCurrentLevel + 1, StaticData::kMaxShownLevel);
    // Kept in memory through scene loads when the store refuses it, and stored later.
    StaticData::SetLevels(_currentLevel, _fakeCurrentLevel);
}

// A player's round needs no level arithmetic here: a win has already stored the next index and a
// loss left it unchanged, and the new controller reads it in onCreate.
void GameManager::NextLevel() {
    if (_computerOnly) {
        const std::int32_t count = _levelsController ? _levelsController->LevelsAmount() : 1;
        // Static, so it survives the load and the next controller picks it up in onBegin. Unlike
        // the player's loop this wraps to 0: after index 4 of 5 comes 0.
        _requestedLevel = count > 0 ? (_currentLevel + 1) % count : 0;
        engine().LoadScene(engine().activeScene().name());
        return;
    }
    Loading::LoadScene(kGameScene);
}

Routine GameManager::NextLevelLater() {
    co_await WaitSeconds(_nextLevelDelay);
    NextLevel();
}

// Computer-only: the camera and the markers keep to the fighter at the top of the table.
void GameManager::onLateTick() {
    if (!_computerOnly) return;
    Character* leader = nullptr;
    // Once the leader is freed, the next living row takes over; with none left, the camera and
    // markers keep their last target.
    for (const auto& [fighter, score] : _scores)
        if ((leader = fighter.get())) break;
    if (!leader) return;
    CameraFollow* camera = _cameraFollow.get();
    if (camera && camera->Target() != &leader->object()) camera->SetTarget(&leader->object());
    if (NavigationManager* markers = _navigationManager.get()) markers->_player = &leader->object();
}

// Winning index 4 of 5 at shown level 5 stored 2 and 6; this writes 4 and 5 back before the load,
// because the next controller reads only the store. A lost round changed nothing, so there is
// nothing to undo.
void GameManager::Restart(bool win) {
    if (win) {
        _currentLevel = _prevLevel;
        _fakeCurrentLevel = _fakeBeforeWin;
        StaticData::SetLevels(_currentLevel, _fakeCurrentLevel);
    }
    Loading::LoadScene(kGameScene);
}

}  // namespace ps
