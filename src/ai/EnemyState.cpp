/*
 * Pairs a state's enabling and disabling with OnStart and OnFinish.
 */
#include "ai/EnemyState.h"

namespace ps {

void EnemyState::ActivateState() {
    SetEnabled(true);
    OnStart();
}

void EnemyState::DeactivateState() {
    OnFinish();
    SetEnabled(false);
}

}  // namespace ps
