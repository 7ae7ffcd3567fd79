/*
 * Keeps one list of free copies of a single template. Copies enter it through ReturnObject, both
 * when new and when given back, and QueueLine takes them out, making one more when the list has
 * none.
 */
#include "arena/LinesPool.h"

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

namespace ps {

void LinesPool::Reflect(TypeBuilder<LinesPool>& t) {
    t.Field("m_objectToPool", &LinesPool::m_objectToPool);
    t.Field("m_amountToPool", &LinesPool::m_amountToPool).AtMost(limits::kPoolCopies);
    t.Operation("SpawnPool", &LinesPool::SpawnPool);
    // Bound to a wrapper that drops QueueLine's return value.
    t.Operation("QueueLine", &LinesPool::QueueLineOperation);
}

void LinesPool::SpawnPool() {
    for (std::int32_t i = 0; i < m_amountToPool; ++i) _SpawnNewItem();
}

void LinesPool::_SpawnNewItem() {
    if (!m_objectToPool) {
        log::Error("LinesPool '{}' has no template", object().name());
        return;
    }
    SceneObject& copy = engine().Instantiate(*m_objectToPool, {.inactive = true});
    auto& poolable = copy.AddComponent<Poolable>();
    poolable.m_prefab = m_objectToPool.get();
    poolable.m_pool = this;
    poolable.ReturnToPool();
}

SceneObject* LinesPool::QueueLine() {
    Poolable* item = Poolable::TakeFree(_pool);
    if (!item) {
        _SpawnNewItem();
        item = Poolable::TakeFree(_pool);
    }
    // Still null when _SpawnNewItem could make no copy, as when the template is missing.
    if (!item) return nullptr;
    item->QueueFromPool();
    return &item->object();
}

void LinesPool::ReturnObject(Poolable& used) {
    Poolable::FileFree(_pool, used);
    used.object().SetParent(&object(), false);
}

}  // namespace ps
