// Engine: the context every component lives in. It owns the scenes (the active one, the one of
// objects that survive scene loads, and the holder of prefab templates), the clocks, routines,
// delayed calls, the preferences, the tweens and the frame systems (sound and the asset cache
// among them, made by their own folders: SoundOf(engine), AssetCache::Of(engine)), and runs one
// frame per Frame() call in the order written in docs/frame.md. One engine exists at a time;
// static game code reaches it through Engine::Current(). Main thread only, except where a member
// says otherwise.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include <tl/expected.hpp>

#include "platform/core/Event.h"
#include "platform/core/Time.h"
#include "platform/scene/DelayedCalls.h"
#include "platform/scene/FrameSystem.h"
#include "platform/scene/Lifecycle.h"
#include "platform/scene/RoutineScheduler.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace ps {

class PrefabLibrary;
class PrefsStore;
class SceneLoadOperation;
class TweenService;
class TypeRegistry;

namespace detail {
// A number per type asked for with GetSystem, handed out in the order first asked (process-wide,
// main thread; never reset: it names types, not state).
std::size_t NextSystemSlot();
template <typename T>
std::size_t SystemSlot() {
    static const std::size_t slot = NextSystemSlot();
    return slot;
}
}  // namespace detail

struct InstantiateOptions {
    SceneObject* parent = nullptr;  // copies keep the original's local transform under it
    std::optional<Vec3> position;   // world position of the copy
    std::optional<Quat> rotation;   // world rotation of the copy
    bool inactive = false;          // the copy starts deactivated: no hook runs until activated
};

class Engine {
public:
    struct Config {
        std::filesystem::path assetRoot;  // empty: the build's asset folder
    };

    explicit Engine(Config config = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // The engine of the running game, or null. Set and cleared by the engine itself, so it needs
    // no reset.
    static Engine* Current();

    // Runs one frame that took realDelta seconds.
    void Frame(double realDelta);

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    RoutineScheduler& routines() { return routines_; }
    DelayedCalls& delayedCalls() { return delayedCalls_; }
    Lifecycle& lifecycle() { return lifecycle_; }
    TypeRegistry& types() const;
    PrefabLibrary& prefabs() { return *prefabs_; }
    // Until the program provides its own, the engine keeps its preferences in memory (tests and
    // tools need nothing else).
    PrefsStore& prefs() { return *prefs_; }
    TweenService& tweens() { return *tweens_; }
    void SetPrefs(std::unique_ptr<PrefsStore> prefs);
    const std::filesystem::path& assetRoot() const { return assetRoot_; }

    template <typename T, typename... Args>
    T& AddSystem(Args&&... args) {
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *system;
        systems_.push_back(std::move(system));
        return ref;
    }
    // The first system that is a T. Systems are never removed before the engine goes, so the
    // answer is remembered per type: services looked up on every call (sound, assets) cost a load.
    template <typename T>
    T* GetSystem() const {
        const std::size_t slot = detail::SystemSlot<T>();
        if (slot < systemBySlot_.size() && systemBySlot_[slot])
            return static_cast<T*>(systemBySlot_[slot]);
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) {
                if (slot >= systemBySlot_.size()) systemBySlot_.resize(slot + 1);
                systemBySlot_[slot] = t;
                return t;
            }
        return nullptr;
    }

    // Objects. New objects go to the parent's scene, or to the active scene.
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    // Copies an object with its children and components' registered fields; references inside
    // the copied tree point into the copy, others stay.
    SceneObject& Instantiate(const SceneObject& original, const InstantiateOptions& options = {});
    // Deferred to the end of the frame; the object's children go with it.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    // Moves a root object (a child is first made a root) to the scene that survives loads.
    void KeepAcrossLoads(SceneObject& object);

    // Scenes ("Loading", "Game") are files assets/scenes/<name>.json.
    Scene& activeScene() { return *activeScene_; }
    Scene& persistentScene() { return *persistentScene_; }
    // Replaces the active scene at the start of the next frame.
    void LoadScene(std::string name);
    // LoadScene(name) with the file read and built now (no hook runs), so that a bad file is
    // known before anything else happens: "" when it built, else the error naming the file and
    // field (nothing is queued then). The next frame's scene change activates what was built;
    // a later LoadScene of the same name keeps it, any other load drops it.
    std::string PrepareScene(const std::string& name);
    // Builds the scene over the next frames; activation waits at 0.9 until allowed.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string name);
    bool IsLoadingScene() const;
    // The background load in progress (from LoadSceneAsync until its activation, failure or
    // cancellation), or null. For tools and benchmarks that watch a load they did not start.
    const SceneLoadOperation* backgroundLoad() const { return pendingAsync_.get(); }
    // Reads and builds a scene file into a throwaway scene, running no hook: "" when it loads.
    std::string ValidateScene(const std::string& name);
    Event<const std::string&> OnSceneLoadStarted;  // a scene load began (immediate or background)
    Event<const std::string&> OnSceneActivated;    // after the new scene's onCreate / onEnabled
    // Raised for every object just before it is freed (after its components' onDestroyed). Only
    // for services that must release resources of their own at that moment (Bullet bodies,
    // playing sounds); everything else holds a Ref, which reads as empty once the object is gone.
    Event<SceneObject&> OnObjectFreed;

    // A scene or prefab that failed to load stops the game: the message names file and field.
    const std::optional<std::string>& fatalError() const { return fatalError_; }
    void SetFatalError(std::string message);

    // Queries over the loaded scenes (active, then persistent), in hierarchy order. Objects that
    // are not active are skipped unless includeInactive.
    template <typename T>
    T* FindFirst(bool includeInactive = false) {
        T* found = nullptr;
        Walk(includeInactive, [&](SceneObject& o) {
            if (!found) found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <typename T>
    std::vector<T*> FindAll(bool includeInactive = false) {
        std::vector<T*> out;
        Walk(includeInactive, [&](SceneObject& o) {
            o.AppendComponents(out);
            return true;
        });
        return out;
    }
    SceneObject* FindObject(std::string_view name, bool includeInactive = false);
    std::size_t objectCount() const;
    // Grows whenever the walk above could list something new or in another order: an object
    // made, reparented, reordered or moved to another scene, a component added, a scene
    // activated. Frees and activation changes do not count (a Ref and the flags tell those).
    std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }

private:
    friend class SceneObject;
    friend class Component;
    friend class SceneLoadOperation;
    friend class SceneBuilder;
    friend class PrefabLibrary;

    template <typename Visit>
    void Walk(bool includeInactive, Visit&& visit) {
        for (Scene* scene : {activeScene_.get(), persistentScene_.get()})
            for (std::size_t i = 0; i < scene->roots().size(); ++i)
                if (!WalkTree(*scene->roots()[i], includeInactive, visit)) return;
    }
    template <typename Visit>
    bool WalkTree(SceneObject& o, bool includeInactive, Visit& visit) {
        if (!includeInactive && !o.activeInHierarchy()) return true;
        if (o.IsDestroyed()) return true;
        if (!visit(o)) return false;
        for (std::size_t i = 0; i < o.children().size(); ++i)
            if (!WalkTree(*o.children()[i], includeInactive, visit)) return false;
        return true;
    }

    SceneObject& NewObject(Scene& scene, std::string name);
    // Copies `original` into `scene` under `parent`; the copy starts inactive and unawakened.
    SceneObject& CopyInto(const SceneObject& original, Scene& scene, SceneObject* parent);
    SceneObject& CopyTree(const SceneObject& original, Scene& scene, RemapTable& remap,
                          std::vector<std::pair<const Component*, Component*>>& copies);
    void ApplySceneChange();
    tl::expected<std::unique_ptr<Scene>, std::string> BuildScene(const std::string& name);
    void ActivateScene(std::unique_ptr<Scene> scene);
    void FreeTree(SceneObject& root);
    void ProcessDestroys();

    std::filesystem::path assetRoot_;
    Time time_;
    RoutineScheduler routines_{time_};
    DelayedCalls delayedCalls_{time_};
    Lifecycle lifecycle_{routines_, delayedCalls_};
    std::uint64_t hierarchyVersion_ = 0;
    std::unique_ptr<Scene> activeScene_;
    std::unique_ptr<Scene> persistentScene_;
    std::unique_ptr<PrefabLibrary> prefabs_;
    std::unique_ptr<PrefsStore> prefs_;
    std::unique_ptr<TweenService> tweens_;
    // Systems may be added from inside a system's phase (the first particle system switched on
    // during a physics report adds its runner): walk by index, so the list may grow meanwhile;
    // a system added meanwhile joins the same walk, after the others.
    template <typename F>
    void ForEachSystem(F&& f) {
        for (std::size_t i = 0; i < systems_.size(); ++i) f(*systems_[i]);
    }
    std::vector<std::unique_ptr<FrameSystem>> systems_;
    mutable std::vector<void*> systemBySlot_;  // GetSystem's answers, by detail::SystemSlot<T>()
    std::vector<SceneObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    std::optional<std::string> pendingScene_;
    std::unique_ptr<Scene> preparedScene_;  // built by PrepareScene for pendingScene_
    std::shared_ptr<SceneLoadOperation> pendingAsync_;
    std::optional<std::string> fatalError_;
};

}  // namespace ps
