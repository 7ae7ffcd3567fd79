/*
 * Hands out copies of templates and takes them back for reuse. Each template has its own free list
 * in _pools; a copy lies there inactive, is placed and woken by QueueObject, and comes back
 * through Poolable to ReturnObject, which also parents it under a group named after its template.
 * SharedInstance gives other code one pooler to ask. With DDOL that pooler outlives scene loads
 * and calls back the copies still out when a scene is activated.
 */
#include "arena/ObjectPooler.h"

#include "arena/Coin.h"

#include "platform/core/Log.h"
#include "platform/core/StaticState.h"
#include "platform/scene/Engine.h"

namespace ps {

namespace {
const bool registered = StaticState::Register([] { ObjectPooler::SharedInstance = nullptr; });
}

void ObjectPoolItem::Reflect(FieldTable<ObjectPoolItem>& t) {
    t.Field("objectToPool", &ObjectPoolItem::objectToPool);
    t.Field("amountToPool", &ObjectPoolItem::amountToPool).AtMost(limits::kPoolCopies);
}

void ObjectPooler::Reflect(TypeBuilder<ObjectPooler>& t) {
    t.Field("itemsToPool", &ObjectPooler::itemsToPool).AtMostItems(limits::kPoolTemplates);
    t.Field("DDOL", &ObjectPooler::DDOL);
    t.Field("loadAsync", &ObjectPooler::loadAsync);
    t.Field("poolFilledEvent", &ObjectPooler::poolFilledEvent);
}

void ObjectPooler::onCreate() {
    (void)registered;
    ObjectPooler* shared = SharedInstance;
    if (DDOL && shared && shared != this && shared->DDOL &&
        &shared->object().scene() == &engine().persistentScene()) {
        _standIn = true;  // the kept pool already exists: reuse it instead of keeping another
        return;
    }
    SharedInstance = this;
    if (!DDOL) return;
    engine().KeepAcrossLoads(object());
    Ref<ObjectPooler> self(this);
    _sceneToken = engine().OnSceneActivated.Subscribe([self](const std::string&) {
        if (ObjectPooler* pool = self.get()) pool->TakeBackCopiesOut();
    });
}

void ObjectPooler::TakeBackCopiesOut() {
    // Collected first, because a return gives the copy a parent again and could change the child
    // lists being walked.
    std::vector<Ref<Poolable>> out;
    for (SceneObject* group : object().children())
        for (SceneObject* copy : group->children())
            if (copy->activeSelf())
                if (Poolable* poolable = copy->GetComponent<Poolable>()) out.emplace_back(poolable);
    for (const Ref<Poolable>& ref : out) {
        Poolable* poolable = ref.get();
        if (!poolable) continue;
        // A return it had asked for later must not reach it once it is out again.
        for (const auto& component : poolable->object().components()) component->CancelAllInvokes();
        // A coin goes back through its own ReturnToPool, which first restores the look that Pickup
        // may have changed.
        if (Coin* coin = poolable->object().GetComponent<Coin>())
            coin->ReturnToPool();
        else
            poolable->ReturnToPool();
    }
}

void ObjectPooler::onBegin() {
    StartRoutine(_standIn ? forwardFilled() : spawnPool());
}

void ObjectPooler::onDestroyed() {
    // Nothing may reach a pooler that is gone.
    if (SharedInstance == this) SharedInstance = nullptr;
    if (_sceneToken) engine().OnSceneActivated.Unsubscribe(_sceneToken);
}

// A stand-in's scene still hears that the pool is filled, once, as it would have from its own.
Routine ObjectPooler::forwardFilled() {
    for (;;) {
        ObjectPooler* shared = SharedInstance;
        // Without a shared pool there is nothing to wait for, so the event is raised at once.
        if (!shared || shared->isFilled()) break;
        co_await NextFrame();
    }
    _filled = true;
    poolFilledEvent.Raise();
}

Routine ObjectPooler::spawnPool() {
    for (std::size_t i = 0; i < itemsToPool.size(); ++i) {
        // Read by index each time: the list is configuration, but a step may take frames.
        for (std::int32_t n = 0; n < itemsToPool[i].amountToPool; ++n) {
            // With loadAsync each copy waits a frame: two items of 10 copies take 20 frames to
            // fill.
            if (loadAsync) co_await NextFrame();
            if (!itemsToPool[i].objectToPool) {
                log::Error("ObjectPooler '{}': item {} has no template", object().name(), i);
                // Gives up on this item only; the next ones are still filled.
                break;
            }
            _SpawnNewItem(*itemsToPool[i].objectToPool);
        }
    }
    _filled = true;
    poolFilledEvent.Raise();
}

void ObjectPooler::_SpawnNewItem(SceneObject& prefab) {
    // The copy starts asleep, so its components first wake when it is handed out.
    SceneObject& copy = engine().Instantiate(prefab, {.inactive = true});
    auto& poolable = copy.AddComponent<Poolable>();
    poolable.m_prefab = &prefab;
    poolable.m_pool = this;
    poolable.ReturnToPool();
}

// Packs the slot into one number with the index in the upper half: index 3, generation 2 gives 3 *
// 2^32 + 2. The same index with another generation is another key.
std::uint64_t ObjectPooler::KeyOf(const SceneObject* prefab) {
    const RefSlot slot = prefab ? prefab->refSlot() : RefSlot{};
    return (std::uint64_t{slot.index} << 32) | slot.generation;
}

void ObjectPooler::ReturnObject(Poolable& used) {
    SceneObject* prefab = used.m_prefab.get();
    Poolable::FileFree(_pools[KeyOf(prefab)], used);
    // Groups go by name but free lists by key, so two templates of one name share a group and not
    // their copies. Once the template is gone, the copy's own name serves.
    const std::string& groupName = prefab ? prefab->name() : used.object().name();
    SceneObject* group = nullptr;
    for (SceneObject* child : object().children())
        if (child->name() == groupName) {
            group = child;
            break;
        }
    if (!group) group = &engine().CreateObject(groupName, &object());
    used.object().SetParent(group, true);
}

SceneObject* ObjectPooler::QueueObject(SceneObject* prefab, const Vec3& pos, const Quat& rot) {
    if (!prefab) {
        log::Error("ObjectPooler '{}': QueueObject without a template", object().name());
        return nullptr;
    }
    std::vector<Ref<Poolable>>& free = _pools[KeyOf(prefab)];
    Poolable* item = Poolable::TakeFree(free);
    if (!item) {
        // Files its copy under this same key, so the second look finds it.
        _SpawnNewItem(*prefab);
        item = Poolable::TakeFree(free);
    }
    if (!item) return nullptr;
    // A position within about 0.00001 of the origin counts as none given, and the copy stays where
    // it is.
    if (SqrLength(pos - Vec3(0.0f)) >= 9.9999994e-11f) item->object().SetPosition(pos);
    // An all-zero quaternion likewise leaves the rotation alone; the identity has w = 1 and is
    // applied.
    if (!(rot.x == 0.0f && rot.y == 0.0f && rot.z == 0.0f && rot.w == 0.0f))
        item->object().SetRotation(rot);
    // Woken last, so its components start at the new place.
    item->QueueFromPool();
    return &item->object();
}

}  // namespace ps
