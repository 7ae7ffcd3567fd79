// LinesPool: a small pool of copies of a single template, for scene-configured events. Returned
// copies become children of the pool keeping their local position and rotation.
#pragma once

#include <vector>

#include "arena/IPool.h"
#include "arena/Poolable.h"

namespace ps {

class LinesPool : public Component, public IPool {
public:
    Ref<SceneObject> m_objectToPool;
    std::int32_t m_amountToPool = 0;

    // Makes m_amountToPool copies, each filed as free.
    void SpawnPool();
    // A free copy (a new one when none is free), activated; never moved or turned.
    SceneObject* QueueLine();
    void ReturnObject(Poolable& used) override;
    std::size_t freeCount() const { return _pool.size(); }

    static void Reflect(TypeBuilder<LinesPool>& t);

private:
    void _SpawnNewItem();
    void QueueLineOperation() { QueueLine(); }

    std::vector<Ref<Poolable>> _pool;
};

}  // namespace ps
