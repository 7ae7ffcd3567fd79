#include "platform/scene/Lifecycle.h"

#include "platform/scene/Component.h"
#include "platform/scene/DelayedCalls.h"
#include "platform/scene/RoutineScheduler.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace ps {

bool Lifecycle::IsAwake(const SceneObject& object) {
    return object.scene().isLive() && object.activeInHierarchy();
}

// Both walks list a tree in depth-first order (an object, then each child's subtree in sibling
// order) with a stack of their own, so no nesting depth can overflow the call stack.
namespace {
// The objects still to visit: up to 64 in place, the rest on the heap. Activation changes run a
// walk each (a pool take or return runs several), and most trees fit without an allocation.
class WalkStack {
public:
    bool empty() const { return size_ == 0 && spill_.empty(); }
    // While anything is spilled the in-place part is full, so the newest entry is on top.
    void push(SceneObject* object) {
        if (spill_.empty() && size_ < kInPlace) {
            inPlace_[size_++] = object;
        } else {
            spill_.push_back(object);
        }
    }
    SceneObject* pop() {
        if (spill_.empty()) return inPlace_[--size_];
        SceneObject* object = spill_.back();
        spill_.pop_back();
        return object;
    }

private:
    static constexpr std::size_t kInPlace = 64;
    SceneObject* inPlace_[kInPlace];
    std::size_t size_ = 0;
    std::vector<SceneObject*> spill_;
};

template <typename Visit>
void WalkTree(SceneObject& root, Visit&& visit) {
    WalkStack stack;
    stack.push(&root);
    while (!stack.empty()) {
        SceneObject* object = stack.pop();
        visit(*object);
        const auto& children = object->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push(*it);
    }
}
}  // namespace

void Lifecycle::Collect(SceneObject& root, std::vector<SceneObject*>& out) {
    WalkTree(root, [&](SceneObject& o) { out.push_back(&o); });
}

void Lifecycle::CollectStates(SceneObject& root, std::vector<Visited>& out) {
    WalkTree(root, [&](SceneObject& o) { out.push_back({&o, IsAwake(o)}); });
}

Lifecycle::Scratch& Lifecycle::AcquireScratch() {
    // Scratches are held by pointer, so when a nested change grows this vector the outer call's
    // reference stays valid.
    if (scratchDepth_ == scratch_.size()) scratch_.push_back(std::make_unique<Scratch>());
    Scratch& scratch = *scratch_[scratchDepth_++];
    scratch.subtree.clear();
    scratch.woke.clear();
    scratch.slept.clear();
    return scratch;
}

// Compares only the states before and after, so an object switched off and on again within one
// change gets no hooks. All sleeps run before the first wake.
void Lifecycle::ApplyChanges(Scratch& scratch) {
    for (const Visited& v : scratch.subtree) {
        const bool now = IsAwake(*v.object);
        if (now && !v.wasAwake) scratch.woke.push_back(v.object);
        if (!now && v.wasAwake) scratch.slept.push_back(v.object);
    }
    if (!scratch.slept.empty()) Sleep(scratch.slept);
    if (!scratch.woke.empty()) Wake(scratch.woke);
}

void Lifecycle::WakeTrees(const std::vector<SceneObject*>& roots) {
    std::vector<SceneObject*> objects;
    for (SceneObject* root : roots) Collect(*root, objects);
    std::vector<SceneObject*> awake;
    for (SceneObject* o : objects)
        if (IsAwake(*o)) awake.push_back(o);
    Wake(awake);
}

// Components are walked by index: a hook may add components (they get their own hooks when
// attached) and may deactivate objects further down the list (they are skipped then).
void Lifecycle::Wake(const std::vector<SceneObject*>& objects) {
    // Two passes, so every onCreate in the batch has run before the first onEnabled and components
    // can rely on their neighbours being set up. IsAwake is asked again for each component because
    // an earlier hook may have put the object to sleep.
    for (SceneObject* o : objects)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (!c.created_ && IsAwake(*o)) Create(c);
        }
    for (SceneObject* o : objects)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.created_ && c.enabled_ && !c.live_ && IsAwake(*o)) Enable(c);
        }
}

void Lifecycle::Sleep(const std::vector<SceneObject*>& objects) {
    for (SceneObject* o : objects)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.live_) Disable(c);
            // Done for disabled components too: disabling leaves routines running, so a component
            // that is not live can still own some.
            EndRoutines(c);
        }
}

void Lifecycle::ComponentAttached(Component& c) {
    if (!IsAwake(c.object())) return;
    Create(c);
    // Checked afresh because onCreate may have disabled the component, enabled it already or
    // deactivated its object.
    if (c.enabled_ && !c.live_ && IsAwake(c.object())) Enable(c);
}

void Lifecycle::SetEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled) return;
    // Stored before any hook runs, and also while the object sleeps; Wake reads it later to decide
    // on onEnabled.
    c.enabled_ = enabled;
    if (enabled && c.created_ && !c.live_ && IsAwake(c.object())) Enable(c);
    if (!enabled && c.live_) Disable(c);
}

void Lifecycle::Create(Component& c) {
    // Set before onCreate, so a wake nested inside that hook does not create the component a
    // second time.
    c.created_ = true;
    c.liveIndex_ = static_cast<std::int32_t>(created_.size());
    created_.push_back(&c);
    for (int hook = 0; hook < 3; ++hook) {
        // Bit n of tickHooks_ selects list n: a value of 5 (binary 101) joins lists 0 and 2, tick
        // and late tick, and leaves hookIndex_[1] alone.
        if (!(c.tickHooks_ & (1u << hook))) continue;
        c.hookIndex_[hook] = static_cast<std::int32_t>(hookLists_[hook].size());
        hookLists_[hook].push_back(&c);
    }
    c.onCreate();
}

void Lifecycle::Enable(Component& c) {
    c.live_ = true;
    if (!c.begun_ && !c.beginQueued_) {
        c.beginQueued_ = true;
        pendingBegin_.push_back(&c);
    }
    enabled_.Enabled(c);
    c.onEnabled();
}

void Lifecycle::Disable(Component& c) {
    c.live_ = false;
    enabled_.Disabled(c);
    c.onDisabled();
}

void Lifecycle::EndRoutines(Component& c) {
    if (c.routines_.empty()) return;
    // Moved out: stopping a routine can run code that starts others on the same component.
    auto routines = std::move(c.routines_);
    c.routines_.clear();
    for (auto& weak : routines)
        if (auto state = weak.lock()) routines_.Stop(*state);
}

void Lifecycle::DestroyTree(SceneObject& root) {
    std::vector<SceneObject*> objects;
    Collect(root, objects);
    // The whole tree gets onDisabled before the first onDestroyed, so no component is torn down
    // while another in the tree is still live.
    for (SceneObject* o : objects)
        for (std::size_t i = 0; i < o->components_.size(); ++i)
            if (o->components_[i]->live_) Disable(*o->components_[i]);
    for (SceneObject* o : objects)
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            EndRoutines(c);
            delayedCalls_.CancelAll(c);
            if (c.created_) c.onDestroyed();
            EndRoutines(c);  // onDestroyed may have started one
            Forget(c);
        }
}

void Lifecycle::DestroyComponent(Component& c) {
    if (c.live_) Disable(c);
    EndRoutines(c);
    delayedCalls_.CancelAll(c);
    if (c.created_) c.onDestroyed();
    // Repeated because onDestroyed may have started routines or scheduled calls that would
    // otherwise outlast the component.
    EndRoutines(c);
    delayedCalls_.CancelAll(c);
    Forget(c);
}

void Lifecycle::Forget(Component& c) {
    if (c.liveIndex_ >= 0) {
        // The slot is nulled, not erased: erasing would shift later entries, making their stored
        // indexes wrong and a running walk skip one.
        created_[static_cast<std::size_t>(c.liveIndex_)] = nullptr;
        ++holes_;
        c.liveIndex_ = -1;
    }
    for (int hook = 0; hook < 3; ++hook) {
        if (c.hookIndex_[hook] < 0) continue;
        hookLists_[hook][static_cast<std::size_t>(c.hookIndex_[hook])] = nullptr;
        c.hookIndex_[hook] = -1;
    }
    if (c.beginQueued_) std::erase(pendingBegin_, &c);
    c.beginQueued_ = false;
}

void Lifecycle::RunPendingBegins() {
    // Components enabled by an onBegin begin in the same pass, before any tick sees them.
    for (int round = 0; round < 64 && !pendingBegin_.empty(); ++round) {
        std::vector<Component*> batch;
        batch.swap(pendingBegin_);
        // Cleared for the whole batch first, so a component that an earlier onBegin disables and
        // re-enables can queue again. If it then begins in this batch as well, the begun_ check
        // drops the second entry.
        for (Component* c : batch) c->beginQueued_ = false;
        for (Component* c : batch) {
            if (c->begun_ || !c->live_) continue;  // disabled again: begins when re-enabled
            c->begun_ = true;
            c->onBegin();
        }
    }
}

// Walked by index: a hook may create components (appended, ticked in the same pass when begun).
template <int Hook, void (Component::*Call)()>
void Lifecycle::RunHook() {
    const std::vector<Component*>& list = hookLists_[Hook];
    // The size is read again each turn, so appended components are reached. A reference or
    // iterator to an element would not survive that growth, hence the copied pointer.
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (c && c->live_ && c->begun_) (c->*Call)();
    }
}

void Lifecycle::TickAll() { RunHook<0, &Component::onTick>(); }

void Lifecycle::PhysicsTickAll() { RunHook<1, &Component::onPhysicsTick>(); }

void Lifecycle::LateTickAll() { RunHook<2, &Component::onLateTick>(); }

void Lifecycle::Compact() {
    // Create always adds to created_ and Forget clears both kinds of slot together, so no holes
    // here means none in the hook lists either.
    if (holes_ == 0) return;
    std::size_t out = 0;
    for (Component* c : created_) {
        if (!c) continue;
        c->liveIndex_ = static_cast<std::int32_t>(out);
        // Writing during the walk works because out never passes the read position. With [A, null,
        // C], C moves from slot 2 to 1 and its liveIndex_ becomes 1. Order is kept, so hooks still
        // run in creation order.
        created_[out++] = c;
    }
    created_.resize(out);
    holes_ = 0;
    for (int hook = 0; hook < 3; ++hook) {
        std::vector<Component*>& list = hookLists_[hook];
        std::size_t kept = 0;
        for (Component* c : list) {
            if (!c) continue;
            c->hookIndex_[hook] = static_cast<std::int32_t>(kept);
            list[kept++] = c;
        }
        list.resize(kept);
    }
}

}  // namespace ps
