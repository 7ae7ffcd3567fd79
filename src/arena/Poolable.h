// Poolable: added by a pool to every copy it makes, so the copy knows its template (the key of
// its free list) and its pool, and can give itself back.
#pragma once

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class IPool;

class Poolable : public Component {
public:
    SceneObject* m_prefab = nullptr;
    IPool* m_pool = nullptr;

    // Activates the copy.
    void QueueFromPool();
    // Deactivates the copy and files it with its pool.
    void ReturnToPool();
    // ReturnToPool after `delay` game seconds.
    void ReturnWithDelay(float delay);

    static void Reflect(TypeBuilder<Poolable>& t);

private:
    Routine _ReturnDelayed(float delay);
};

}  // namespace ps
