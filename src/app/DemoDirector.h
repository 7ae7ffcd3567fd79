// The demo scene's director: shows the gameplay screen and drives it the way a round would, so
// every part of the HUD can be seen working (countdown 2, 1, START!, the tornado alert fading in
// and out, coins climbing, a scoreboard re-ranking as scores change). The fighters stand idle:
// DemoIdleMove is their mover until the player's and the computer's movers exist. Nothing here
// writes saved data. Lives in the program, not in the game library.
#pragma once

#include <vector>

#include "fighters/CharacterMove.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class Character;
class GameplayScreen;

class DemoIdleMove : public CharacterMove {
public:
    void Move() override { OnIdle.Raise(); }
    void onPhysicsTick() override { Move(); }
    static void Reflect(TypeBuilder<DemoIdleMove>&) {}
};

class DemoDirector : public Component {
public:
    float _coinsPerSecond = 3.0f;

    void onBegin() override;

    static void Reflect(TypeBuilder<DemoDirector>& t) {
        t.Field("_coinsPerSecond", &DemoDirector::_coinsPerSecond).AtLeast(0.0);
    }

private:
    Routine Loop();
    void AddScores();

    Ref<GameplayScreen> screen_;
    std::vector<std::pair<Ref<Character>, float>> table_;
    float coins_ = 0.0f;
};

void RegisterAppTypes();

}  // namespace ps
