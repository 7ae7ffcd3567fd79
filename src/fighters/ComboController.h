// ComboController: the one place a fighter's score is reported. Every landed hit is raised as
// OnScoreChanged(owner, counter × reward); hits during the ultimate open a combo window that
// stays open while hits keep coming at most one game second apart.
#pragma once

#include <limits>

#include "platform/core/Event.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class Character;

class ComboController : public Component {
public:
    Event<Character*, float> OnScoreChanged;

    void OnEnemyDeath(float killReward, bool useCombo);
    Character* Owner() const { return _owner.get(); }
    std::int32_t comboCounter() const { return _comboCounter; }
    bool windowOpen() const { return _comboCor.IsRunning(); }

    void onBegin() override;

    static void Reflect(TypeBuilder<ComboController>&) {}

private:
    Routine StartCombo();

    float _lastKillTime = -std::numeric_limits<float>::infinity();
    std::int32_t _comboCounter = 1;
    RoutineHandle _comboCor;
    Ref<Character> _owner;
};

}  // namespace ps
