// Poolable: added by a pool to every copy it makes, so the copy knows its template (the key of
// its free list) and its pool, and can give itself back.
#pragma once

#include <vector>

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
    // Filed in its pool's free list.
    bool isFree() const { return _free; }

    // A pool's free list, shared by both pools: a copy given back twice is filed once, and a free
    // copy that someone else destroyed is dropped, never handed out. TakeFree returns the last
    // copy filed, or null when none is left.
    static void FileFree(std::vector<Ref<Poolable>>& free, Poolable& used);
    static Poolable* TakeFree(std::vector<Ref<Poolable>>& free);

    static void Reflect(TypeBuilder<Poolable>& t);

private:
    Routine _ReturnDelayed(float delay);

    bool _free = false;
};

}  // namespace ps
