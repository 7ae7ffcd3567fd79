// MeleeWeapon: strikes every damage receiver of its layers that enters its trigger volume, in the
// frame it notices it, then once per frame end while anything is listed. No cooldown.
#pragma once

#include <vector>

#include "fighters/CharacterWeapon.h"
#include "fighters/IDamageReceiver.h"
#include "fighters/WeaponAnimationTrigger.h"
#include "platform/physics/Collider.h"

namespace ps {

class MeleeWeapon : public CharacterWeapon {
public:
    Collider* _weaponTrigger = nullptr;
    WeaponAnimationTrigger* _eventTrigger = nullptr;
    LayerMask _layerMask;

    void StartAttack() override;
    void EndAttack() override;
    // Strikes every listed receiver, in order of entry, and reports each.
    void Attack();
    void AddDamageReceiver(IDamageReceiver* receiver);
    void RemoveDamageReceiver(IDamageReceiver* receiver);
    void Clear();
    const std::vector<IDamageReceiver*>& damageReceivers() const { return _damageReceivers; }
    bool isAttacking() const { return _attackCor.IsRunning(); }

    void onBegin() override;
    void onTick() override;
    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

    static void Reflect(TypeBuilder<MeleeWeapon>& t);

private:
    Routine AttackCor();
    void OnEnter(Collider& other);
    void OnExit(Collider& other);

    std::vector<IDamageReceiver*> _damageReceivers;
    RoutineHandle _attackCor;
    EventToken freedToken_ = 0;
};

}  // namespace ps
