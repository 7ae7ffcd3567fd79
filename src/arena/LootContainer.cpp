/*
 * Turns one Drop call into a burst of flying coins taken from the shared ObjectPooler.
 */
#include "arena/LootContainer.h"

#include "arena/DropableCoin.h"
#include "arena/ObjectPooler.h"
#include "platform/core/Log.h"

namespace ps {

void LootContainer::Reflect(TypeBuilder<LootContainer>& t) {
    t.Field("_coinPrefab", &LootContainer::_coinPrefab);
    t.Field("_amount", &LootContainer::_amount).AtMost(kMaxAmount);
    t.Operation("Drop", &LootContainer::Drop);
}

void LootContainer::Drop() {
    if (_amount <= 0) return;
    DropableCoin* coin = _coinPrefab.get();
    ObjectPooler* pool = ObjectPooler::SharedInstance;
    if (!coin || !pool) {
        log::Error("LootContainer '{}': {}", object().name(),
                   coin ? "no shared pool to take coins from" : "no coin template");
        return;
    }
    const Vec3 at = object().position() + Vec3(0.0f, 1.0f, 0.0f);
    for (std::int32_t i = 0; i < _amount; ++i) {
        SceneObject* copy = pool->QueueObject(&coin->object(), at, Quat(1.0f, 0.0f, 0.0f, 0.0f));
        // One copy that cannot be had does not stop the rest.
        if (!copy) continue;
        // Init takes the coin's present position as the start of its flight, so it must follow
        // QueueObject, which places the copy.
        if (auto* dropped = copy->GetComponent<DropableCoin>()) dropped->Init();
    }
}

}  // namespace ps
