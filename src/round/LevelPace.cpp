/*
 * Derives each fighter's speed from its configured value rather than its current one, so applying
 * the factor a second time gives the same speed instead of compounding.
 */
#include "round/LevelPace.h"

#include "ai/Ai.h"
#include "platform/scene/Engine.h"

namespace ps {

void LevelPace::Reflect(TypeBuilder<LevelPace>& t) {
    t.Field("_fighterSpeedFactor", &LevelPace::_fighterSpeedFactor)
        .AtLeast(kMinFactor)
        .AtMost(kMaxFactor);
}

void LevelPace::Apply() {
    for (Ai* fighter : engine().FindAll<Ai>()) {
        CharacterMove* mover = fighter->_characterMove.get();
        if (!mover || !fighter->_config) continue;
        mover->SetMoveSpeed(fighter->_config->MoveSpeed() * _fighterSpeedFactor);
    }
}

}  // namespace ps
