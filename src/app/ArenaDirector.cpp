/*
 * Runs one round through callbacks and coroutines: onBegin builds a row per fighter and starts the
 * countdown, fighters' events then feed the rows, and the level's completion leads through End to
 * DecideRound. rows_ keeps its order, while table_ holds indexes into it sorted by score, so its
 * front is the leader for camera, markers and verdict. Once ended_ is set, props and scores are
 * frozen. When looping, the static requestedLevel_ carries the next index across the scene load.
 */
#include "app/ArenaDirector.h"

#include <algorithm>
#include <numeric>

#include <fmt/format.h>

#include "camera/CameraFollow.h"
#include "fighters/Character.h"
#include "markers/NavigationManager.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "round/Level.h"
#include "round/LevelsController.h"
#include "round/RoundVerdict.h"
#include "screens/GameplayScreen.h"
#include "screens/MainMenuScreen.h"
#include "ui/GuiManager.h"

namespace ps {

void ArenaDirector::Reflect(TypeBuilder<ArenaDirector>& t) {
    t.Field("_levelsController", &ArenaDirector::_levelsController);
    t.Field("_characters", &ArenaDirector::_characters).AtMostItems(64);
    t.Field("_cameraFollow", &ArenaDirector::_cameraFollow);
    t.Field("_navigationManager", &ArenaDirector::_navigationManager);
    t.Field("_loop", &ArenaDirector::_loop);
    t.Field("_nextLevelDelay", &ArenaDirector::_nextLevelDelay).AtLeast(0.0).AtMost(60.0);
}

// A round that starts at 12 s and is decided at 50 s reads 38 from then on.
double ArenaDirector::roundSeconds() const {
    if (!started_) return 0.0;
    return (ended_ ? endTime_ : engine().time().time()) - startTime_;
}

std::vector<ArenaDirector::FighterResult> ArenaDirector::Results() const {
    std::vector<FighterResult> out;
    for (const Row& row : rows_)
        if (Character* fighter = row.fighter.get()) out.push_back({fighter, row.props, row.score});
    return out;
}

void ArenaDirector::onBegin() {
    LevelsController* levels = _levelsController.get();
    if (!levels) {
        log::Error("ArenaDirector '{}': no levels controller", object().name());
        return;
    }
    const std::int32_t count = levels->LevelsAmount();
    // With 3 levels, a request for 7 plays index 2 and -1 plays index 0. With none, clamp would
    // get an upper bound below its lower one, which is undefined, so 0 is taken directly.
    levelIndex_ = count > 0 ? std::clamp(requestedLevel_, 0, count - 1) : 0;
    levels->_testCurrentLevel = levelIndex_;
    // The callbacks check this Ref on each call, since an event may fire after the director is
    // gone.
    Ref<ArenaDirector> self(this);
    levels->OnLevelComplete.Subscribe([self] {
        if (ArenaDirector* director = self.get()) {
            director->completed_ = true;
            director->End();
        }
    });
    levels->Init();

    for (const Ref<Character>& ref : _characters) {
        Character* fighter = ref.get();
        if (!fighter) continue;
        // The callbacks keep the row's index, not its address, because push_back may move the
        // rows. Null entries get no row: A, null, B become rows 0 and 1.
        const std::size_t index = rows_.size();
        rows_.push_back({fighter});
        table_.push_back(index);
        auto counted = [self, index] {
            ArenaDirector* director = self.get();
            if (director && !director->ended_) ++director->rows_[index].props;
        };
        fighter->_characterWeapon->OnEnemyDeath.Subscribe(counted);
        fighter->_ultimate->OnEnemyDeath.Subscribe(counted);
        fighter->_comboController->OnScoreChanged.Subscribe([self](Character* owner, float value) {
            if (ArenaDirector* director = self.get()) director->OnScoreChanged(owner, value);
        });
    }
    StandOnSpawns();

    // Without a GuiManager or a GameplayScreen, screen_ stays empty and the round runs with no
    // HUD.
    if (GuiManager* gui = GuiManager::Instance())
        if (auto* screen = static_cast<GameplayScreen*>(gui->GetScreen<GameplayScreen>())) {
            screen_ = screen;
            gui->HideScreen<MainMenuScreen>();  // the demo starts as level 1 does: no menu
            gui->ShowScreen<GameplayScreen>();
            std::vector<Character*> fighters;
            for (const Row& row : rows_) fighters.push_back(row.fighter.get());
            screen->SetScoreboard(fighters);
        }
    StartRoutine(Countdown());
}

void ArenaDirector::StandOnSpawns() {
    const Level* level = _levelsController->currentLevel();
    if (!level) return;
    std::vector<Character*> fighters;
    for (const Row& row : rows_) fighters.push_back(row.fighter.get());
    level->StandOnSpawns(fighters);
}

Routine ArenaDirector::Countdown() {
    // Four passes (2, 1, 0, -1), each after a one-second wait, so the round starts four seconds
    // in.
    for (std::int32_t counter = 2; counter >= -1; --counter) {
        co_await WaitSeconds(1.0);
        if (GameplayScreen* screen = screen_.get()) screen->SetCountdown(counter);
    }
    started_ = true;
    startTime_ = engine().time().time();
    for (const Row& row : rows_)
        if (Character* fighter = row.fighter.get()) fighter->OnRoundStart();
}

void ArenaDirector::OnScoreChanged(Character* owner, float value) {
    if (ended_) return;  // the table stays the one the round was decided on
    for (Row& row : rows_)
        if (row.fighter.get() == owner) row.score += value;
    // Being stable, a tie keeps the earlier leader: from 10 and 10, row 1 gains 5 and leads; row 0
    // then gains 5 and stays second at 15 each.
    std::stable_sort(table_.begin(), table_.end(),
                     [this](std::size_t a, std::size_t b) { return rows_[a].score > rows_[b].score; });
    if (GameplayScreen* screen = screen_.get()) {
        std::vector<std::pair<Character*, float>> scores;
        for (std::size_t index : table_)
            if (Character* fighter = rows_[index].fighter.get())
                scores.emplace_back(fighter, rows_[index].score);
        screen->UpdateScoreboard(scores);
    }
}

void ArenaDirector::End() {
    // ended_ stays false until the verdict, so strikes after the request still count; endAsked_
    // keeps the request single.
    if (ended_ || endAsked_) return;
    endAsked_ = true;
    RoundVerdict::Ask(engine(), *this);
}

void ArenaDirector::DecideRound() {
    if (ended_) return;
    // Set before the fighters are told, so points scored inside OnRoundEnd cannot change the
    // table.
    ended_ = true;
    endTime_ = engine().time().time();
    if (!started_) startTime_ = endTime_;
    Character* leader = table_.empty() ? nullptr : rows_[table_.front()].fighter.get();
    for (const Row& row : rows_)
        if (Character* fighter = row.fighter.get()) fighter->OnRoundEnd(leader);
    if (_loop) StartRoutine(NextLevel());
}

Routine ArenaDirector::NextLevel() {
    co_await WaitSeconds(_nextLevelDelay);
    const std::int32_t count = _levelsController ? _levelsController->LevelsAmount() : 1;
    // Wraps after the last level: with 3 levels, index 2 gives (2 + 1) % 3 = 0.
    requestedLevel_ = count > 0 ? (levelIndex_ + 1) % count : 0;
    engine().LoadScene(engine().activeScene().name());
}

// The camera and the markers keep to the fighter at the top of the table.
void ArenaDirector::onLateTick() {
    // Until someone scores, the first row leads. If the leader is freed, camera and markers keep
    // their last target.
    Character* leader = table_.empty() ? nullptr : rows_[table_.front()].fighter.get();
    if (!leader) return;
    CameraFollow* camera = _cameraFollow.get();
    if (camera && camera->Target() != &leader->object()) camera->SetTarget(&leader->object());
    if (NavigationManager* markers = _navigationManager.get()) markers->_player = &leader->object();
}

void RegisterAppTypes() {
    TypeRegistry::Global().Register<ArenaDirector>("ArenaDirector");
}

}  // namespace ps
