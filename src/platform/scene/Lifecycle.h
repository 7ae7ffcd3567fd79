// Lifecycle: calls the components' hooks at the right moments and keeps, in creation order, the
// list of created components and one list per frame hook (tick, physics tick, late tick) of only
// those whose type overrides that hook, which the frame's passes walk. Objects "wake" when they
// become active in a live scene and "sleep" when they stop being so. Lists may grow while they are
// walked; destroyed components leave their slot empty until the end-of-frame compaction.
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/scene/EnabledLists.h"

namespace ps {

class Component;
class SceneObject;
class RoutineScheduler;
class DelayedCalls;

class Lifecycle {
public:
    Lifecycle(RoutineScheduler& routines, DelayedCalls& delayedCalls)
        : routines_(routines), delayedCalls_(delayedCalls) {}

    static bool IsAwake(const SceneObject& object);

    // Runs `change` (which may alter active flags, parents or scenes below `root`) and then the
    // hooks of every object below `root` whose awake state changed.
    template <typename Change>
    void ChangeHierarchy(SceneObject& root, Change&& change) {
        Scratch& scratch = AcquireScratch();
        CollectStates(root, scratch.subtree);
        change();
        ApplyChanges(scratch);
        ReleaseScratch();
    }

    // Wakes a freshly built tree (scene activation, copies): onCreate for all, then onEnabled.
    void WakeTrees(const std::vector<SceneObject*>& roots);
    void ComponentAttached(Component& component);
    void SetEnabled(Component& component, bool enabled);
    // onDisabled and onDestroyed for a tree or a single component about to be freed.
    void DestroyTree(SceneObject& root);
    void DestroyComponent(Component& component);

    void RunPendingBegins();
    void TickAll();
    void PhysicsTickAll();
    void LateTickAll();
    void Compact();

    std::size_t createdCount() const { return created_.size() - holes_; }
    // The enabled components of type T (see EnabledLists.h).
    template <typename T>
    const std::vector<T*>& Enabled() { return enabled_.Of<T>(created_); }

private:
    void Collect(SceneObject& root, std::vector<SceneObject*>& out);
    // Buffers reused from call to call (activation is frequent: pools do it every take); one set
    // per nesting level, since hooks may change the hierarchy again while one change is applied.
    struct Visited {
        SceneObject* object;
        bool wasAwake;
    };
    struct Scratch {
        std::vector<Visited> subtree;
        std::vector<SceneObject*> woke;
        std::vector<SceneObject*> slept;
    };
    void CollectStates(SceneObject& root, std::vector<Visited>& out);
    Scratch& AcquireScratch();
    void ReleaseScratch() { --scratchDepth_; }
    void ApplyChanges(Scratch& scratch);
    void Wake(const std::vector<SceneObject*>& objects);
    void Sleep(const std::vector<SceneObject*>& objects);
    void Create(Component& c);
    void Enable(Component& c);
    void Disable(Component& c);
    void EndRoutines(Component& c);
    void Forget(Component& c);

    template <int Hook, void (Component::*Call)()>
    void RunHook();

    RoutineScheduler& routines_;
    DelayedCalls& delayedCalls_;
    std::vector<Component*> created_;
    std::vector<Component*> hookLists_[3];  // by TickHooks bit: tick, physics tick, late tick
    std::vector<Component*> pendingBegin_;
    std::size_t holes_ = 0;
    std::vector<std::unique_ptr<Scratch>> scratch_;
    std::size_t scratchDepth_ = 0;
    EnabledLists enabled_;
};

}  // namespace ps
