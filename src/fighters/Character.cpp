/*
 * Routes events between a fighter's parts. Movement and weapon events become animation flags,
 * while hits from the weapon or the ultimate become charge and score. Weapon and ultimate take
 * turns: starting the ultimate disables the weapon, and ending it swaps them back. The state field
 * gates this, since an ultimate starts only in Go.
 */
#include "fighters/Character.h"

namespace ps {

namespace {
constexpr float kChargeToStart = 50.0f;

// A call on this character that does nothing once it has been freed.
template <typename Method>
auto Through(Character* character, Method method) {
    return [self = Ref<Character>(character), method] {
        if (Character* c = self.get()) (c->*method)();
    };
}
}  // namespace

void Character::onCreate() {
    _moveToken = _characterMove->OnMove.Subscribe(Through(this, &Character::OnMove));
    _idleToken = _characterMove->OnIdle.Subscribe(Through(this, &Character::OnIdle));
    _attackToken = _characterWeapon->OnAttack.Subscribe(Through(this, &Character::OnAttack));
    _enemiesLostToken =
        _characterWeapon->OnEnemiesLost.Subscribe(Through(this, &Character::OnEnemiesLost));
    // Weapon and ultimate hits share one handler but are separate events, so each needs its own
    // token for unsubscribing.
    _weaponDeathToken =
        _characterWeapon->OnEnemyDeath.Subscribe(Through(this, &Character::OnEnemyDeath));
    _ultimateDeathToken = _ultimate->OnEnemyDeath.Subscribe(Through(this, &Character::OnEnemyDeath));
    // Without a configuration the header's defaults of 5 stay in force.
    if (_config) {
        _scorePerEnemy = _config->ScorePerEnemy();
        _ultimatePerEnemy = _config->UltimatePerEnemy();
        _maxUltimateDuration = _config->UltimateDuration();
    }
}

void Character::onDestroyed() {
    // A part may already be freed when this runs, so each is looked up before its tokens are used.
    if (CharacterMove* move = _characterMove.get()) {
        move->OnMove.Unsubscribe(_moveToken);
        move->OnIdle.Unsubscribe(_idleToken);
    }
    if (CharacterWeapon* weapon = _characterWeapon.get()) {
        weapon->OnAttack.Unsubscribe(_attackToken);
        weapon->OnEnemiesLost.Unsubscribe(_enemiesLostToken);
        weapon->OnEnemyDeath.Unsubscribe(_weaponDeathToken);
    }
    if (UltimateAttack* ultimate = _ultimate.get()) ultimate->OnEnemyDeath.Unsubscribe(_ultimateDeathToken);
}

void Character::onBegin() {
    if (!_config) return;
    _characterMove->SetMoveSpeed(_config->MoveSpeed());
    _characterMove->SetRotateSpeed(_config->RotateSpeed());
    _characterAnim->SetAnimationSpeed(_config->AnimSpeedMultiplier());
}

void Character::OnEnemyDeath() {
    // Hits landed while the ultimate runs add no charge, but they still score below.
    if (!_ultimate->enabled()) _ultimate->AddCharge(_ultimatePerEnemy);
    // Read again: the charge just added may have filled the bar and started the tornado (a
    // computer fighter starts it on OnCharge), and then this very hit opens the combo window.
    _comboController->OnEnemyDeath(_scorePerEnemy, _ultimate->enabled());
}

void Character::StartUltimate() {
    if (_ultimate->Charge() < kChargeToStart || _currentCharacterState != State::Go || _ultimate->enabled())
        return;
    _characterAnim->SetAttackState(false);
    // The callback holds a Ref, so an ultimate that finishes after this fighter is freed calls
    // nothing.
    _ultimate->StartUltimate(_maxUltimateDuration, Through(this, &Character::OnUltimateEnd));
    _characterWeapon->SetEnabled(false);
    _ultimate->SetEnabled(true);
    _characterAnim->StartUltimate();
    OnUltimateStart.Raise();
}

// Besides being the ultimate's end callback, this is called by OnRoundEnd even when no ultimate is
// running.
void Character::OnUltimateEnd() {
    _characterWeapon->SetEnabled(true);
    _ultimate->SetEnabled(false);
    _ultimate->BreakUltimate();
    _characterAnim->EndtUltimate();
}

void Character::OnRoundEnd(Character* winner) {
    _characterMove->StopMove();
    OnUltimateEnd();
    // A dead fighter keeps its Death state and plays neither ending, even if it is the winner.
    if (_currentCharacterState == State::Death) return;
    if (winner == this)
        _characterAnim->SetWin();
    else
        _characterAnim->SetLose(true);
    // Leaving Go makes StartUltimate refuse from here on, however full the charge is.
    _currentCharacterState = State::RoundEnd;
}

}  // namespace ps
