/*
 * Drives the gameplay screen from one endless coroutine, with random points standing in for a
 * round's scores. onBegin fills table_ before it starts Loop, which then calls AddScores once per
 * countdown step. The last function enters the demo's two types in the type registry under their
 * names.
 */
#include "app/DemoDirector.h"

#include <algorithm>

#include "fighters/Character.h"
#include "platform/core/Random.h"
#include "platform/scene/Engine.h"
#include "ui/GameplayScreen.h"
#include "ui/GuiManager.h"

namespace ps {

void DemoDirector::onBegin() {
    GuiManager* gui = GuiManager::Instance();
    GameplayScreen* screen =
        gui ? static_cast<GameplayScreen*>(gui->GetScreen<GameplayScreen>()) : nullptr;
    screen_ = screen;
    // Leaving here keeps Loop from being started without a screen to drive.
    if (!screen) return;
    gui->ShowScreen<GameplayScreen>();
    std::vector<Character*> fighters = engine().FindAll<Character>();
    screen_->SetScoreboard(fighters);
    for (Character* fighter : fighters) table_.emplace_back(fighter, 0.0f);
    screen_->ShowTornadoAlert();
    StartRoutine(Loop());
}

void DemoDirector::AddScores() {
    for (auto& [fighter, score] : table_)
        score += 5.0f * static_cast<float>(Random::Global().Range(0, 3));
    // Highest first; a stable sort keeps ties in their previous order, as the round's table does.
    std::stable_sort(table_.begin(), table_.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    // Rows whose Ref gives null stay in table_ but are left out of the list for the screen.
    std::vector<std::pair<Character*, float>> live;
    for (const auto& [fighter, score] : table_)
        if (Character* c = fighter.get()) live.emplace_back(c, score);
    if (GameplayScreen* screen = screen_.get()) screen->UpdateScoreboard(live);
}

Routine DemoDirector::Loop() {
    // The screen sits in the same scene as the director: it goes when the director does.
    for (;;) {
        // Four steps, 2, 1, 0 and -1, of one second each. Coins climb only here, so at the default
        // rate a cycle of about 8 s adds 12.
        for (int count = 2; count >= -1; --count) {
            screen_->SetCountdown(count);
            co_await WaitSeconds(1.0);
            coins_ += _coinsPerSecond;
            screen_->OnMoneyChange(coins_);
            AddScores();
        }
        screen_->HideTornadoAlert();
        co_await WaitSeconds(2.0);
        screen_->ShowTornadoAlert();
        co_await WaitSeconds(2.0);
    }
}

void RegisterAppTypes() {
    auto& types = TypeRegistry::Global();
    types.Register<DemoIdleMove>("DemoIdleMove");
    types.Register<DemoDirector>("DemoDirector");
}

}  // namespace ps
