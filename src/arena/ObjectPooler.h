// ObjectPooler: the shared pool of pre-made copies of any number of templates. Filled ahead of
// time by a routine started at onBegin (optionally one copy per frame), it raises poolFilledEvent
// once when done. QueueObject hands out the most recently returned copy of a template (making one
// when none is free); copies stay children of a per-template group object under the pooler.
// A pooler that is kept across scene loads is made once: a later one that would also be kept
// (the loading scene entered again) stays in its own scene, serves nothing and forwards the
// shared pool's filled event to its own scene's callbacks.
#pragma once

#include <unordered_map>
#include <vector>

#include "arena/IPool.h"
#include "arena/Poolable.h"
#include "platform/scene/SceneEvent.h"

namespace ps {

struct ObjectPoolItem {
    Ref<SceneObject> objectToPool;
    std::int32_t amountToPool = 0;  // copies made ahead of time; 0 or less: none [Limit: <= 1000]

    static void Reflect(FieldTable<ObjectPoolItem>& t);
};

class ObjectPooler : public Component, public IPool {
public:
    // The pooler other components use: the one created last.
    static inline ObjectPooler* SharedInstance = nullptr;

    std::vector<ObjectPoolItem> itemsToPool;  // [Limit: at most 64 templates]
    bool DDOL = false;
    bool loadAsync = false;
    SceneEvent poolFilledEvent;

    // A copy of `prefab`, active; moved to `pos` unless it is the origin, turned to `rot` unless
    // it is the all-zero quaternion. Null (logged) for a null template.
    SceneObject* QueueObject(SceneObject* prefab, const Vec3& pos, const Quat& rot);
    void ReturnObject(Poolable& used) override;
    bool isFilled() const { return _filled; }

    void onCreate() override;
    void onBegin() override;
    void onDestroyed() override;
    // Set when a kept pooler already existed at onCreate: this one stands aside.
    bool isStandIn() const { return _standIn; }
    // Puts every copy that is out (active) back into the pool, as it would come back by itself:
    // a coin gets its idle look back first. A kept pooler does this whenever a new scene becomes
    // active, so nothing handed out in one round lies about in the next.
    void TakeBackCopiesOut();

    static void Reflect(TypeBuilder<ObjectPooler>& t);

private:
    Routine spawnPool();
    Routine forwardFilled();
    void _SpawnNewItem(SceneObject& prefab);
    static std::uint64_t KeyOf(const SceneObject* prefab);

    // Free copies by template, keyed by the template's reference slot (never a reused address).
    std::unordered_map<std::uint64_t, std::vector<Ref<Poolable>>> _pools;
    bool _filled = false;
    bool _standIn = false;
    EventToken _sceneToken = 0;
};

}  // namespace ps
