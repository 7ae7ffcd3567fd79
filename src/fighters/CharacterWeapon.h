// CharacterWeapon: the base of a fighter's weapon and the events it reports to its fighter.
// OnEnemyDeath once per receiver struck, OnAttack after each attack step that struck something,
// OnEnemiesLost when the attack animation reports its end. Its enabled flag switches it.
#pragma once

#include "platform/core/Event.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class CharacterWeapon : public Component {
public:
    Event<> OnEnemyDeath;
    Event<> OnAttack;
    Event<> OnEnemiesLost;

    virtual void StartAttack() {}
    virtual void EndAttack() {}

    // A plain weapon is the developer's slow-motion switch: holding Space flips the time scale
    // between 0 and 1 every frame. Weapons that fight replace this step.
    void onTick() override;

    static void Reflect(TypeBuilder<CharacterWeapon>&) {}
};

}  // namespace ps
