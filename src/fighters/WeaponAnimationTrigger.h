// WeaponAnimationTrigger: where the attack animation's event arrives ("OnEvent"); re-raised as
// OnEventComplete for the weapon.
#pragma once

#include "platform/core/Event.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class WeaponAnimationTrigger : public Component {
public:
    Event<> OnEventComplete;
    void OnEvent() { OnEventComplete.Raise(); }

    static void Reflect(TypeBuilder<WeaponAnimationTrigger>& t) {
        t.Operation("OnEvent", &WeaponAnimationTrigger::OnEvent);
    }
};

}  // namespace ps
