/*
 * Translates fighter states into writes to the animation controller's parameters. The setters use
 * _animator unchecked, so it must be set before the first call.
 */
#include "fighters/CharacterAnim.h"

namespace ps {

void CharacterAnim::SetMoveState() { _animator->SetBool(MOVE_PARAM, true); }
void CharacterAnim::SetIdleState() { _animator->SetBool(MOVE_PARAM, false); }

void CharacterAnim::SetAttackState(bool b) {
    if (_animator->GetBool(ATTACK_PARAM) != b) _animator->SetBool(ATTACK_PARAM, b);
}

void CharacterAnim::SetDeathState(bool b) { _animator->SetBool(DEATH_PARAM, b); }
void CharacterAnim::SetWin() { _animator->SetTrigger(WIN_PARAM); }
void CharacterAnim::SetLose(bool b) { _animator->SetBool(LOSE_PARAM, b); }
void CharacterAnim::SetAnimationSpeed(float f) { _animator->SetFloat(ANIM_SPEED_PARAM, f); }
void CharacterAnim::StartUltimate() { _animator->SetBool("ultimate", true); }
void CharacterAnim::EndtUltimate() { _animator->SetBool("ultimate", false); }
// Fires the same trigger as SetWin but is not virtual, so a subclass that overrides SetWin leaves
// this one unchanged.
void CharacterAnim::SetWinAnim() { _animator->SetTrigger("win"); }

}  // namespace ps
