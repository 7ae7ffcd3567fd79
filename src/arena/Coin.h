// Coin: a coin lying in the arena. The player's contact calls Pickup: the idle look and the
// trigger switch off, the pickup effect shows, and three game seconds later ReturnToPool restores
// the lying look and gives the coin back to its pool (a coin placed in the scene, with no
// Poolable, is destroyed instead). Main thread only.
#pragma once

#include "platform/physics/Collider.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Component.h"

namespace ps {

class Coin : public Component {
public:
    Ref<MeshRenderer> _coinIdle;   // the coin as it lies
    Ref<SceneObject> _coinPickup;  // the pickup effect, inactive while the coin lies
    Ref<Collider> _col;            // the trigger the player touches

    void Pickup();
    void ReturnToPool();

    template <typename T>
    static void ReflectAs(TypeBuilder<T>& t) {
        t.Field("_coinIdle", &Coin::_coinIdle);
        t.Field("_coinPickup", &Coin::_coinPickup);
        t.Field("_col", &Coin::_col);
        t.Operation("Pickup", &Coin::Pickup);
        t.Operation("ReturnToPool", &Coin::ReturnToPool);
    }
    static void Reflect(TypeBuilder<Coin>& t) { ReflectAs(t); }
};

}  // namespace ps
