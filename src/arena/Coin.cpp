/*
 * Switches a coin between its lying and its picked-up look, and hands it back by a delayed call.
 */
#include "arena/Coin.h"

#include "arena/Poolable.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"

namespace ps {

namespace {
constexpr double kReturnDelay = 3.0;
}

void Coin::Pickup() {
    if (MeshRenderer* idle = _coinIdle.get()) idle->SetEnabled(false);
    if (SceneObject* effect = _coinPickup.get()) effect->SetActive(true);
    if (Collider* col = _col.get()) col->SetEnabled(false);
    Invoke("ReturnToPool", kReturnDelay);
}

void Coin::ReturnToPool() {
    Poolable* poolable = GetComponent<Poolable>();
    if (!poolable) {
        engine().Destroy(object());
        return;
    }
    // The look is restored before the coin goes back, because the pool hands the same copy out
    // again and Pickup left it hidden and without its trigger.
    if (MeshRenderer* idle = _coinIdle.get()) idle->SetEnabled(true);
    if (SceneObject* effect = _coinPickup.get()) effect->SetActive(false);
    if (Collider* col = _col.get()) col->SetEnabled(true);
    poolable->ReturnToPool();
}

}  // namespace ps
