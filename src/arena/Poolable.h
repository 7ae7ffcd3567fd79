// Poolable: added by a pool to every copy it makes, so the copy knows its template (the key of
// its free list) and its pool, and can give itself back.
#pragma once

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class IPool;

class Poolable : public Component {
public:
    Ref<SceneObject> m_prefab;
    Ref<IPool> m_pool;

    // Activates the copy.
    void QueueFromPool();
    // Deactivates the copy and files it with its pool.
    void ReturnToPool();
    // ReturnToPool after `delay` game seconds.
    void ReturnWithDelay(float delay);
    // Filed in its pool's free list (kept by the pool, so a second return files it only once).
    bool isFree() const { return _free; }
    void SetFree(bool free) { _free = free; }

    static void Reflect(TypeBuilder<Poolable>& t);

private:
    Routine _ReturnDelayed(float delay);

    bool _free = false;
};

}  // namespace ps
