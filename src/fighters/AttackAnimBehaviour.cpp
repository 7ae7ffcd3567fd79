/*
 * Rolls attack_type from the global random generator on each state entry, so swings vary between
 * attacks.
 */
#include "fighters/AttackAnimBehaviour.h"

#include "platform/animation/AnimatorComponent.h"
#include "platform/core/Random.h"

namespace ps {

void AttackAnimBehaviour::onAnimStateEntered(AnimatorComponent& animator, const StateInfo&) {
    animator.SetInteger("attack_type", Random::Global().Range(0, 2));
}

}  // namespace ps
