/*
 * Moves a copy between its pool's free list and the scene. The _free flag mirrors membership of
 * that list: FileFree sets it and TakeFree clears it, so a pool has to go through both for the
 * guard against double filing to hold.
 */
#include "arena/Poolable.h"

#include "arena/IPool.h"
#include "platform/core/Log.h"

namespace ps {

void Poolable::Reflect(TypeBuilder<Poolable>& t) {
    t.Field("m_prefab", &Poolable::m_prefab);
    t.Operation("QueueFromPool", &Poolable::QueueFromPool);
    t.Operation("ReturnToPool", &Poolable::ReturnToPool);
}

void Poolable::FileFree(std::vector<Ref<Poolable>>& free, Poolable& used) {
    if (used._free) return;
    used._free = true;
    free.emplace_back(&used);
}

Poolable* Poolable::TakeFree(std::vector<Ref<Poolable>>& free) {
    while (!free.empty()) {
        Poolable* item = free.back().get();
        free.pop_back();
        // Copies destroyed while filed stay in the list until they come up here; the loop drops
        // them and tries the next one.
        if (!item || item->IsDestroyed() || item->object().IsDestroyed()) continue;
        item->_free = false;
        return item;
    }
    return nullptr;
}

void Poolable::QueueFromPool() {
    object().SetActive(true);
}

void Poolable::ReturnToPool() {
    // Comes before the pool check, so a copy without a pool is still switched off.
    object().SetActive(false);
    if (!m_pool) {
        log::Error("'{}' has no pool to return to", object().name());
        return;
    }
    m_pool->ReturnObject(*this);
}

void Poolable::ReturnWithDelay(float delay) {
    StartRoutine(_ReturnDelayed(delay));
}

Routine Poolable::_ReturnDelayed(float delay) {
    co_await WaitSeconds(delay);
    ReturnToPool();
}

}  // namespace ps
