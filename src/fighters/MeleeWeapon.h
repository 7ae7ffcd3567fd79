// MeleeWeapon: strikes every damage receiver of its layers that enters its trigger volume, in the
// frame it notices it, then once per frame end while anything is listed. No cooldown.
#pragma once

#include <vector>

#include "contracts/IDamageReceiver.h"
#include "contracts/TriggerEventReceiver.h"
#include "fighters/CharacterWeapon.h"
#include "fighters/WeaponAnimationTrigger.h"
#include "platform/physics/Collider.h"

namespace ps {

class MeleeWeapon : public CharacterWeapon {
public:
    Ref<Collider> _weaponTrigger;
    Ref<WeaponAnimationTrigger> _eventTrigger;
    LayerMask _layerMask;

    void StartAttack() override;
    void EndAttack() override;
    // Strikes every listed receiver, in order of entry, and reports each.
    void Attack();
    void AddDamageReceiver(IDamageReceiver* receiver);
    void RemoveDamageReceiver(IDamageReceiver* receiver);
    void Clear();
    // The listed receivers in order of entry; one freed since it was listed reads as empty.
    const std::vector<Ref<IDamageReceiver>>& damageReceivers() const { return _damageReceivers; }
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

    std::vector<Ref<IDamageReceiver>> _damageReceivers;
    RoutineHandle _attackCor;
    std::uint64_t _attackStarts = 0;   // bumped by every start and end, to spot an end mid-start
    Ref<TriggerEventReceiver> _relay;  // whose events we follow, until we are destroyed
    EventToken _enterToken = 0;
    EventToken _exitToken = 0;
    EventToken _eventCompleteToken = 0;
};

}  // namespace ps
