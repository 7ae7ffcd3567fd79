// Prop: a destructible thing of the arena. The first strike of a weapon, the tornado or an
// explosion breaks it (GetDamage): the intact mesh and the collider switch off, the loot drops, a
// break effect comes from the shared pool, OnDestroy is raised (the level counts, a barrel
// explodes), the break sound plays at the prop, its off-screen marker is withdrawn, and three game
// seconds later the prop's object is switched off. Later strikes do nothing.
// Life cycle: onBegin adds the prop's off-screen marker (disabled) and registers it with the
// navigation manager when _isNavigationTarget is set. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "contracts/IDamageReceiver.h"
#include "platform/core/Event.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class Collider;
class LootContainer;
class MeshRenderer;
class OffscreenIndicator;

class Prop : public Component, public IDamageReceiver {
public:
    // Raised once, when the prop breaks (a plain event: not the onDestroyed hook).
    Event<> OnDestroy;

    bool _isNavigationTarget = true;
    // The intact look. A mesh composed of several primitives keeps its parts below this
    // renderer's object; they are hidden with it.
    Ref<MeshRenderer> _mainMeshRenderer;
    Ref<Collider> _col;
    Ref<LootContainer> _lootContainer;
    std::string _destroySound;                      // clip name, played at the prop
    std::vector<Ref<SceneObject>> _destroyEffects;  // templates; one is picked at random

    void GetDamage() override;
    SceneObject& Transform() override { return object(); }
    bool IsDead() override { return _dead; }
    // Switches the prop's object off (called 3 game seconds after it broke).
    void Disable();
    // The marker added at onBegin (empty before).
    OffscreenIndicator* target() const;

    void onBegin() override;

    static void Reflect(TypeBuilder<Prop>& t);

private:
    void HideMesh();
    void SpawnEffect();
    void PlaySound();

    bool _dead = false;
    Ref<OffscreenIndicator> _target;
};

}  // namespace ps
