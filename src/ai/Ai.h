// Ai: the computer-controlled fighter. A Character whose mover is AiMove and whose behaviour is
// a small state machine of EnemyState components on its object: idle before the round, chase
// from round start on (walk to the nearest intact prop; the weapon strikes whatever is in reach).
// It fires its ultimate the moment the charge fills, and its tornado sound plays exactly while
// the ultimate runs. Computer fighters are not damage receivers: nothing can hurt them.
// Main thread only.
#pragma once

#include <map>
#include <vector>

#include "ai/EnemyState.h"
#include "fighters/Character.h"

namespace ps {

class Ai : public Character {
public:
    std::vector<Ref<EnemyState>> _statesArr;  // this fighter's states, each type at most once
    Event<EnemyStateType, EnemyStateType> _onChangeState;  // (current, new), before each switch

    // Switches the current state; ignores an inactive fighter, a type it has no state for, a
    // missing current state and the type already current.
    void ChangeState(EnemyStateType newStateType);
    // The state of that type, or null (before onBegin, or when there is none).
    EnemyState* GetState(EnemyStateType stateType) const;
    EnemyState* currentState() const { return _currentState.get(); }

    // Round start: chase, then Go.
    void OnRoundStart() override;
    // Subscribed to _onChangeState: accepts the five defined types; any other value is a
    // programming error and throws std::out_of_range naming "newState".
    void OnChangeState(EnemyStateType currentState, EnemyStateType newState);

    void onBegin() override;
    void onTick() override;

    static void Reflect(TypeBuilder<Ai>& t);

private:
    std::map<EnemyStateType, Ref<EnemyState>> _states;
    Ref<EnemyState> _currentState;
};

}  // namespace ps
