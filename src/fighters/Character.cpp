/*
 * Routes events between a fighter's companion components and switches it between weapon and
 * ultimate. Movement and weapon events become animation states, while enemy deaths from either
 * weapon or ultimate feed the same charge and score path. StartUltimate and OnUltimateEnd are
 * counterparts: one disables the weapon and enables the ultimate, the other reverses it.
 */
#include "fighters/Character.h"

namespace ps {

namespace {
constexpr float kChargeToStart = 50.0f;
}

void Character::onCreate() {
    // The companions are used without a null check, so these references must be set before
    // onCreate runs.
    _characterMove->OnMove.Subscribe([this] { OnMove(); });
    _characterMove->OnIdle.Subscribe([this] { OnIdle(); });
    _characterWeapon->OnAttack.Subscribe([this] { OnAttack(); });
    _characterWeapon->OnEnemiesLost.Subscribe([this] { OnEnemiesLost(); });
    _characterWeapon->OnEnemyDeath.Subscribe([this] { OnEnemyDeath(); });
    _ultimate->OnEnemyDeath.Subscribe([this] { OnEnemyDeath(); });
    // Without a configuration the defaults from the class stay in force.
    if (_config) {
        _scorePerEnemy = _config->ScorePerEnemy();
        _ultimatePerEnemy = _config->UltimatePerEnemy();
        _maxUltimateDuration = _config->UltimateDuration();
    }
}

void Character::onBegin() {
    if (!_config) return;
    _characterMove->SetMoveSpeed(_config->MoveSpeed());
    _characterMove->SetRotateSpeed(_config->RotateSpeed());
    _characterAnim->SetAnimationSpeed(_config->AnimSpeedMultiplier());
}

void Character::OnEnemyDeath() {
    if (!_ultimate->enabled()) _ultimate->AddCharge(_ultimatePerEnemy);
    // Read again: the charge just added may have filled the bar and started the tornado (a
    // computer fighter starts it on OnCharge), and then this very hit opens the combo window.
    _comboController->OnEnemyDeath(_scorePerEnemy, _ultimate->enabled());
}

void Character::StartUltimate() {
    if (_ultimate->Charge() < kChargeToStart || _currentCharacterState != State::Go || _ultimate->enabled())
        return;
    _characterAnim->SetAttackState(false);
    // OnUltimateEnd is handed over as the end callback, which is what gives the weapon back.
    _ultimate->StartUltimate(_maxUltimateDuration, [this] { OnUltimateEnd(); });
    _characterWeapon->SetEnabled(false);
    _ultimate->SetEnabled(true);
    _characterAnim->StartUltimate();
    OnUltimateStart.Raise();
}

void Character::OnUltimateEnd() {
    _characterWeapon->SetEnabled(true);
    _ultimate->SetEnabled(false);
    _ultimate->BreakUltimate();
    _characterAnim->EndtUltimate();
}

void Character::OnRoundEnd(Character* winner) {
    _characterMove->StopMove();
    // Runs whether or not an ultimate is active, and for dead fighters too, so it must tolerate
    // being called with nothing to end.
    OnUltimateEnd();
    if (_currentCharacterState == State::Death) return;
    // A null winner matches no fighter, so each one still alive gets the lose animation.
    if (winner == this)
        _characterAnim->SetWin();
    else
        _characterAnim->SetLose(true);
    // Leaving Go also makes StartUltimate refuse from here on.
    _currentCharacterState = State::RoundEnd;
}

}  // namespace ps
