// AttackAnimBehaviour: on entering the attack state, picks the swing: "attack_type" = 0 or 1.
#pragma once

#include "platform/animation/AnimStateBehaviour.h"

namespace ps {

class AttackAnimBehaviour : public AnimStateBehaviour {
public:
    void onAnimStateEntered(AnimatorComponent& animator, const StateInfo& state) override;
};

}  // namespace ps
