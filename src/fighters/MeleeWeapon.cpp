#include "fighters/MeleeWeapon.h"

#include <algorithm>

#include "platform/scene/Engine.h"

namespace ps {

void MeleeWeapon::Reflect(TypeBuilder<MeleeWeapon>& t) {
    t.Field("_weaponTrigger", &MeleeWeapon::_weaponTrigger);
    t.Field("_eventTrigger", &MeleeWeapon::_eventTrigger);
    t.Field("_layerMask", &MeleeWeapon::_layerMask);
}

void MeleeWeapon::onBegin() {
    if (_weaponTrigger) {
        if (auto* relay = _weaponTrigger->GetComponent<TriggerEventReceiver>()) {
            _relay = relay;
            _enterToken =
                relay->OnTriggerEnterAction.Subscribe([this](Collider& c) { OnEnter(c); });
            _exitToken = relay->OnTriggerExitAction.Subscribe([this](Collider& c) { OnExit(c); });
        }
    }
    if (_eventTrigger)
        _eventCompleteToken =
            _eventTrigger->OnEventComplete.Subscribe([this] { OnEnemiesLost.Raise(); });
}

// The relay and the animation trigger may sit on other objects that outlive this weapon.
void MeleeWeapon::onDestroyed() {
    if (TriggerEventReceiver* relay = _relay.get()) {
        relay->OnTriggerEnterAction.Unsubscribe(_enterToken);
        relay->OnTriggerExitAction.Unsubscribe(_exitToken);
    }
    if (WeaponAnimationTrigger* trigger = _eventTrigger.get())
        trigger->OnEventComplete.Unsubscribe(_eventCompleteToken);
}

void MeleeWeapon::OnEnter(Collider& other) {
    if (!_layerMask.Contains(other.object().layer())) return;
    if (auto* receiver = other.object().GetComponent<IDamageReceiver>())
        AddDamageReceiver(receiver);
}

void MeleeWeapon::OnExit(Collider& other) {
    if (auto* receiver = other.object().GetComponent<IDamageReceiver>())
        RemoveDamageReceiver(receiver);
}

void MeleeWeapon::onTick() {
    if (!_damageReceivers.empty()) StartAttack();
}

void MeleeWeapon::StartAttack() {
    if (_attackCor.IsRunning()) return;
    // The first step strikes at once, and a strike can end the round, which switches this weapon
    // off: an EndAttack during that step must stop the routine it could not see yet.
    const std::uint64_t start = ++_attackStarts;
    RoutineHandle routine = StartRoutine(AttackCor());
    if (start == _attackStarts)
        _attackCor = routine;
    else
        StopRoutine(routine);
}

void MeleeWeapon::EndAttack() {
    ++_attackStarts;
    if (_attackCor.IsRunning()) StopRoutine(_attackCor);
    _attackCor = {};
}

Routine MeleeWeapon::AttackCor() {
    for (;;) {
        if (!_damageReceivers.empty()) {
            Attack();
            OnAttack.Raise();
        }
        co_await EndOfFrame();
    }
}

void MeleeWeapon::Attack() {
    // Walk a copy: a strike can end the round, and round end switches this weapon off (which
    // clears the list) while the walk is still going. A receiver freed since it entered reads
    // as empty and is dropped without a strike.
    const std::vector<Ref<IDamageReceiver>> listed = _damageReceivers;
    std::erase_if(_damageReceivers, [](const Ref<IDamageReceiver>& r) { return !r; });
    std::vector<IDamageReceiver*> struck;
    for (const Ref<IDamageReceiver>& ref : listed) {
        IDamageReceiver* receiver = ref.get();
        if (!receiver) continue;
        receiver->GetDamageFrom(*this);
        struck.push_back(receiver);
        OnEnemyDeath.Raise();
    }
    for (IDamageReceiver* receiver : struck) RemoveDamageReceiver(receiver);
}

void MeleeWeapon::AddDamageReceiver(IDamageReceiver* receiver) {
    if (!receiver) return;
    if (std::find(_damageReceivers.begin(), _damageReceivers.end(), receiver) ==
        _damageReceivers.end())
        _damageReceivers.emplace_back(receiver);
}

void MeleeWeapon::RemoveDamageReceiver(IDamageReceiver* receiver) {
    std::erase_if(_damageReceivers,
                  [receiver](const Ref<IDamageReceiver>& r) { return r.get() == receiver; });
}

void MeleeWeapon::Clear() {
    _damageReceivers = {};
}

void MeleeWeapon::onEnabled() {
    if (_weaponTrigger) _weaponTrigger->SetEnabled(true);
}

void MeleeWeapon::onDisabled() {
    if (_weaponTrigger) _weaponTrigger->SetEnabled(false);
    EndAttack();
    Clear();
}

}  // namespace ps
