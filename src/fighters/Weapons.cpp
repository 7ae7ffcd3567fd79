/*
 * Keeps a list of damage receivers inside the melee weapon's trigger and strikes them from a
 * routine. Trigger enter and exit events and freed objects maintain the list; onTick starts the
 * routine once there is an entry, and it then loops once per frame, idle while the list is empty,
 * until EndAttack. Disabling the weapon stops the routine and empties the list.
 */
#include "arena/TriggerEventReceiver.h"
#include "fighters/AttackAnimBehaviour.h"
#include "fighters/MeleeWeapon.h"
#include "platform/animation/AnimatorComponent.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/scene/Engine.h"

namespace ps {

void CharacterWeapon::onTick() {
    if (!Input::GetKey(KeyCode::Space)) return;
    Time& time = engine().time();
    time.SetTimeScale(time.timeScale() == 1.0f ? 0.0f : 1.0f);
}

void MeleeWeapon::Reflect(TypeBuilder<MeleeWeapon>& t) {
    t.Field("_weaponTrigger", &MeleeWeapon::_weaponTrigger);
    t.Field("_eventTrigger", &MeleeWeapon::_eventTrigger);
    t.Field("_layerMask", &MeleeWeapon::_layerMask);
}

void MeleeWeapon::onBegin() {
    if (_weaponTrigger) {
        if (auto* relay = _weaponTrigger->GetComponent<TriggerEventReceiver>()) {
            relay->OnTriggerEnterAction.Subscribe([this](Collider& c) { OnEnter(c); });
            relay->OnTriggerExitAction.Subscribe([this](Collider& c) { OnExit(c); });
        }
    }
    if (_eventTrigger) _eventTrigger->OnEventComplete.Subscribe([this] { OnEnemiesLost.Raise(); });
    // A receiver freed while listed must not be struck through a dangling pointer.
    freedToken_ = engine().OnObjectFreed.Subscribe([this](SceneObject& o) {
        for (auto* receiver : o.GetComponents<IDamageReceiver>()) RemoveDamageReceiver(receiver);
    });
}

void MeleeWeapon::onDestroyed() { engine().OnObjectFreed.Unsubscribe(freedToken_); }

void MeleeWeapon::OnEnter(Collider& other) {
    if (!_layerMask.Contains(other.object().layer())) return;
    if (auto* receiver = other.object().GetComponent<IDamageReceiver>()) AddDamageReceiver(receiver);
}

// No layer test is needed here: removing a receiver that was not listed does nothing, and one
// whose layer changed since it entered still gets removed.
void MeleeWeapon::OnExit(Collider& other) {
    if (auto* receiver = other.object().GetComponent<IDamageReceiver>()) RemoveDamageReceiver(receiver);
}

void MeleeWeapon::onTick() {
    if (!_damageReceivers.empty()) StartAttack();
}

void MeleeWeapon::StartAttack() {
    // One routine at a time, since onTick asks on every tick with a receiver listed and a second
    // loop would strike as well.
    if (!_attackCor.IsRunning()) _attackCor = StartRoutine(AttackCor());
}

void MeleeWeapon::EndAttack() {
    if (_attackCor.IsRunning()) StopRoutine(_attackCor);
    _attackCor = {};
}

Routine MeleeWeapon::AttackCor() {
    for (;;) {
        if (!_damageReceivers.empty()) {
            Attack();
            OnAttack.Raise();
        }
        // Hands control back each pass; without it the endless loop would never return.
        co_await EndOfFrame();
    }
}

void MeleeWeapon::Attack() {
    // Walk a copy: a strike can end the round, and round end switches this weapon off (which
    // clears the list) while the walk is still going.
    const std::vector<IDamageReceiver*> listed = _damageReceivers;
    std::vector<IDamageReceiver*> struck;
    for (IDamageReceiver* receiver : listed) {
        if (!receiver) continue;
        receiver->GetDamage();
        struck.push_back(receiver);
        OnEnemyDeath.Raise();
    }
    // A struck receiver leaves the list, so it is hit once per entry and must enter the trigger
    // again to be hit again. If the list was cleared during the walk, this does nothing.
    for (IDamageReceiver* receiver : struck) RemoveDamageReceiver(receiver);
}

// Keeps entries unique, so a receiver reported twice is struck once and a single removal is
// enough.
void MeleeWeapon::AddDamageReceiver(IDamageReceiver* receiver) {
    if (std::find(_damageReceivers.begin(), _damageReceivers.end(), receiver) == _damageReceivers.end())
        _damageReceivers.push_back(receiver);
}

void MeleeWeapon::RemoveDamageReceiver(IDamageReceiver* receiver) { std::erase(_damageReceivers, receiver); }

void MeleeWeapon::Clear() { _damageReceivers = {}; }

void MeleeWeapon::onEnabled() {
    if (_weaponTrigger) _weaponTrigger->SetEnabled(true);
}

// Empties the list itself instead of relying on exit events, so that re-enabling starts with no
// receivers from before.
void MeleeWeapon::onDisabled() {
    if (_weaponTrigger) _weaponTrigger->SetEnabled(false);
    EndAttack();
    Clear();
}

void AttackAnimBehaviour::onAnimStateEntered(AnimatorComponent& animator, const StateInfo&) {
    // Drawn anew at each entry into the state, so the type can vary between swings.
    animator.SetInteger("attack_type", Random::Global().Range(0, 2));
}

}  // namespace ps
