#include "arena/LinesPool.h"

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

namespace ps {

void LinesPool::Reflect(TypeBuilder<LinesPool>& t) {
    t.Field("m_objectToPool", &LinesPool::m_objectToPool);
    t.Field("m_amountToPool", &LinesPool::m_amountToPool);
    t.Operation("SpawnPool", &LinesPool::SpawnPool);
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
    // A free copy that someone else destroyed is dropped, never handed out.
    while (!_pool.empty() &&
           (!_pool.back() || _pool.back()->IsDestroyed() || _pool.back()->object().IsDestroyed()))
        _pool.pop_back();
    if (_pool.empty()) _SpawnNewItem();
    if (_pool.empty()) return nullptr;
    Poolable* item = _pool.back().get();
    _pool.pop_back();
    item->SetFree(false);
    item->QueueFromPool();
    return &item->object();
}

void LinesPool::ReturnObject(Poolable& used) {
    if (!used.isFree()) {  // a copy given back twice is filed once
        used.SetFree(true);
        _pool.emplace_back(&used);
    }
    used.object().SetParent(&object(), false);
}

}  // namespace ps
