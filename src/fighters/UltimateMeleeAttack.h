// UltimateMeleeAttack: the tornado, a fighter's ultimate: a trigger volume that strikes every
// receiver of its layers entering it, once the charge is at least half full.
#pragma once

#include "contracts/TriggerEventReceiver.h"
#include "fighters/UltimateAttack.h"
#include "platform/physics/Collider.h"

namespace ps {

class UltimateMeleeAttack : public UltimateAttack {
public:
    Ref<Collider> _ultimateTrigger;
    LayerMask _layerMask;

    void StartUltimate(float duration, std::function<void()> onEnd) override;
    void BreakUltimate() override;

    void onBegin() override;
    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

    static void Reflect(TypeBuilder<UltimateMeleeAttack>& t);

private:
    Routine Ultimate();
    void OnEnter(Collider& other);

    RoutineHandle _ultimateCor;
    Ref<TriggerEventReceiver> _relay;  // on the trigger's object, which may outlive us
    EventToken _enterToken = 0;
};

}  // namespace ps
