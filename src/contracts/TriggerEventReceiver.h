// A component registered by arena (scene data puts it on trigger volumes); the weapons and the
// tornado (fighters) subscribe to it. TriggerEventReceiver: sits on an object with a trigger
// volume and re-raises that object's trigger hooks as two events any component can subscribe to.
// It filters nothing.
#pragma once

#include "platform/core/Event.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class TriggerEventReceiver : public Component {
public:
    Event<Collider&> OnTriggerEnterAction;  // another collider entered this object's volume
    Event<Collider&> OnTriggerExitAction;   // another collider left it

    void onTriggerEntered(Collider& other) override {
        if (OnTriggerEnterAction.HasSubscribers()) OnTriggerEnterAction.Raise(other);
    }
    void onTriggerExited(Collider& other) override {
        if (OnTriggerExitAction.HasSubscribers()) OnTriggerExitAction.Raise(other);
    }

    static void Reflect(TypeBuilder<TriggerEventReceiver>&) {}
};

}  // namespace ps
