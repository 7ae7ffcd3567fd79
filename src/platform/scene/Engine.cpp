/*
 * Runs the game frame by frame and owns what the frame works on: the active scene, the persistent
 * scene, prefabs, preferences, tweens and the frame systems. Frame() fixes the order of all
 * phases. Requests made in between are only noted: scene loads wait for the start of a frame and
 * destroys for its end, so hooks do not lose objects under their feet. Copies are built asleep in
 * two passes, objects first and field values second, and are woken last. Scenes are built whole
 * before ActivateScene swaps them in.
 */
#include "platform/scene/Engine.h"

#include <cassert>

#include "platform/core/Log.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/PrefabLibrary.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneLoadOperation.h"
#include "platform/tween/TweenService.h"

#ifndef PROPSTORM_ASSET_DIR
// Fallback for builds that define no asset folder: a path relative to the working directory.
#define PROPSTORM_ASSET_DIR "assets"
#endif

namespace ps {

namespace {
Engine* current = nullptr;
}

// Gives 0, 1, 2 and so on. The counter outlives the engine, so a number is never handed out twice
// in one run.
std::size_t detail::NextSystemSlot() {
    static std::size_t next = 0;
    return next++;
}

Engine::Engine(Config config)
    : assetRoot_(config.assetRoot.empty() ? std::filesystem::path(PROPSTORM_ASSET_DIR)
                                          : config.assetRoot),
      activeScene_(std::make_unique<Scene>("Untitled", true)),
      persistentScene_(std::make_unique<Scene>("DontDestroyOnLoad", true)),
      prefabs_(std::make_unique<PrefabLibrary>(*this)),
      prefs_(PrefsStore::OpenInMemory()),
      tweens_(std::make_unique<TweenService>()) {
    assert(!current && "one engine at a time");
    current = this;
    // A scene load is the moment to fold the preferences log into the file, off the frame thread.
    OnSceneLoadStarted.Subscribe([this](const std::string&) { prefs_->RequestCheckpoint(); });
}

// A null store is ignored, so prefs_ keeps a usable one. The scene load handler reads prefs_ when
// it runs and so reaches the replacement too.
void Engine::SetPrefs(std::unique_ptr<PrefsStore> prefs) {
    if (prefs) prefs_ = std::move(prefs);
}

Engine::~Engine() {
    // Every component hears onDisabled / onDestroyed while the engine is still whole. Destroys
    // still pending go first, as at the end of a frame, so that no tree is freed twice.
    ProcessDestroys();
    for (Scene* scene : {activeScene_.get(), persistentScene_.get()}) {
        // Works on a copy of the root list, because freeing trees and running their hooks can
        // change the scene's own list.
        const std::vector<SceneObject*> roots = scene->roots();
        for (SceneObject* root : roots) FreeTree(*root);
    }
    // What those hooks destroyed meanwhile has gone with its scene.
    destroyObjects_.clear();
    destroyComponents_.clear();
    lifecycle_.Compact();
    pendingAsync_.reset();
    preparedScene_.reset();
    // Routines, tweens and systems go before the scene containers, and the prefabs after them.
    routines_.StopAll();
    tweens_->KillAll(false);
    systemBySlot_.clear();
    systems_.clear();
    activeScene_.reset();
    persistentScene_.reset();
    prefabs_.reset();
    if (current == this) current = nullptr;
}

Engine* Engine::Current() {
    return current;
}

TypeRegistry& Engine::types() const {
    return TypeRegistry::Global();
}

// Only the first message is kept, since later errors often follow from it; the later ones are
// still logged.
void Engine::SetFatalError(std::string message) {
    log::Error("{}", message);
    if (!fatalError_) fatalError_ = std::move(message);
}

// The frame, phase by phase; docs/frame.md explains each.
void Engine::Frame(double realDelta) {
    time_.BeginFrame(realDelta);

    // 1. Scene change; a freshly loaded scene gets onCreate, then onEnabled.
    ApplySceneChange();

    // 2. onBegin for everything enabled since the last frame.
    lifecycle_.RunPendingBegins();

    // 3. Input and UI pointer events.
    ForEachSystem([&](FrameSystem& system) { system.Input(*this); });

    // 4. Fixed physics steps: onPhysicsTick, then the world step and its contact reports. The
    // navigation crowd moves its agents first, so their colliders step where they now stand.
    ForEachSystem([&](FrameSystem& system) { system.BeforePhysics(*this); });
    // Runs zero or more times a frame, as the clock allows. The fixed-step flag is up only around
    // the hooks and the world step, so code outside them reads frame time.
    while (time_.TakeFixedStep()) {
        time_.SetInFixedStep(true);
        lifecycle_.PhysicsTickAll();
        ForEachSystem([&](FrameSystem& system) { system.PhysicsStep(*this, time_.fixedDeltaTime()); });
        time_.SetInFixedStep(false);
    }

    // 5. onTick.
    lifecycle_.TickAll();

    // 6. Routines, delayed calls, tweens.
    routines_.ResumeFrameWaits();
    // A delayed call made by a routine resumed just above is stamped with the next frame number,
    // so it waits for the next frame even with a delay of 0.
    delayedCalls_.RunDue();
    tweens_->Update(time_.deltaTime(), time_.unscaledDeltaTime());
    ForEachSystem([&](FrameSystem& system) { system.AfterRoutines(*this); });

    // 7. onLateTick, rendering, end-of-frame routines, deferred destroys, then sound.
    lifecycle_.LateTickAll();
    ForEachSystem([&](FrameSystem& system) { system.Render(*this); });
    routines_.ResumeEndOfFrame();
    // Objects destroyed earlier in the frame stay in memory through late ticks, rendering and
    // end-of-frame routines, and are freed here.
    ProcessDestroys();
    ForEachSystem([&](FrameSystem& system) { system.AfterDestroys(*this); });
}

// --- objects ---------------------------------------------------------------------------------

SceneObject& Engine::NewObject(Scene& scene, std::string name) {
    auto object = std::unique_ptr<SceneObject>(new SceneObject(*this, scene, std::move(name)));
    SceneObject& ref = *object;
    scene.Adopt(std::move(object));
    // Every new object starts as the last root of its scene; callers that want a parent move it
    // afterwards.
    scene.AddRoot(ref, scene.roots().size());
    return ref;
}

SceneObject& Engine::CreateObject(std::string name, SceneObject* parent) {
    SceneObject& object = NewObject(parent ? parent->scene() : *activeScene_, std::move(name));
    if (parent) object.SetParent(parent, false);
    return object;
}

// First pass of a copy: builds objects and components recursively and records each original with
// its copy in `remap`. Field values wait for CopyInto, because a field may refer to an object
// further on in the tree that has no copy yet.
SceneObject& Engine::CopyTree(const SceneObject& original, Scene& scene, RemapTable& remap,
                              std::vector<std::pair<const Component*, Component*>>& copies) {
    SceneObject& copy = NewObject(scene, original.name_);
    // Asleep while it is built: components attach without hooks until the caller wakes the copy.
    copy.activeInHierarchy_ = false;
    remap.Add(&original, &copy);
    copy.tag_ = original.tag_;
    copy.layer_ = original.layer_;
    copy.localPosition_ = original.localPosition_;
    copy.localRotation_ = original.localRotation_;
    copy.localScale_ = original.localScale_;
    copy.activeSelf_ = original.activeSelf_;
    for (const auto& component : original.components_) {
        const TypeInfo* type = component->type_;
        if (!type || !type->create) {
            log::Error("'{}': {} is not registered and was left out of the copy", original.name_,
                       component->typeName());
            continue;
        }
        std::unique_ptr<Component> made = type->create();
        // Set before the component is attached, so that it joins the object with its final enabled
        // state.
        made->enabled_ = component->enabled_;
        made->source_ = component->source_;
        Component& added = copy.AddComponent(std::move(made));
        remap.Add(component.get(), &added);
        copies.emplace_back(component.get(), &added);
    }
    for (const SceneObject* child : original.children_) {
        // A child waiting to be freed is skipped together with everything below it.
        if (child->destroyPending_) continue;
        SceneObject& childCopy = CopyTree(*child, scene, remap, copies);
        // The child's copy was made as a root by NewObject. It must leave the root list before it
        // is linked by hand, or it would be both a root and a child.
        scene.RemoveRoot(childCopy);
        childCopy.parent_ = &copy;
        copy.children_.push_back(&childCopy);
    }
    return copy;
}

SceneObject& Engine::CopyInto(const SceneObject& original, Scene& scene, SceneObject* parent) {
    RemapTable remap;
    std::vector<std::pair<const Component*, Component*>> copies;
    SceneObject& copy = CopyTree(original, scene, remap, copies);
    // Switching off the root alone keeps the whole copy inactive, while the children keep their
    // own flags for when it wakes. The original's flag is lost on the copy here, which is why
    // Instantiate reads it from the original.
    copy.activeSelf_ = false;
    copy.RefreshActiveInHierarchy();
    // Second pass: with every copy now in `remap`, references inside the tree can be pointed at
    // the copies. Each type_ here is non-null, since CopyTree lists only registered components.
    for (auto& [from, to] : copies) {
        const TypeInfo& type = *from->type_;
        void* destination = type.self(*to);
        void* source = type.self(const_cast<Component&>(*from));
        for (const FieldInfo& field : type.fields) field.copy(destination, source, remap);
    }
    if (parent) {
        copy.SetParent(parent, false);
    } else {
        // Without a parent, local values are world values, so the original's world transform is
        // taken. An original at local x = 2 under an unrotated, unscaled parent at x = 10 gives a
        // copy at x = 12.
        copy.localPosition_ = original.position();
        copy.localRotation_ = original.rotation();
        copy.localScale_ = original.lossyScale();
        copy.TransformChanged();
    }
    return copy;
}

SceneObject& Engine::Instantiate(const SceneObject& original, const InstantiateOptions& options) {
    Scene& scene = options.parent ? options.parent->scene() : *activeScene_;
    SceneObject& copy = CopyInto(original, scene, options.parent);
    if (options.position) copy.SetPosition(*options.position);
    if (options.rotation) copy.SetRotation(*options.rotation);
    // Comes last, so that onCreate and onEnabled already see the final position, rotation and
    // field values. A copy of an inactive original stays inactive.
    if (original.activeSelf_ && !options.inactive) copy.SetActive(true);
    return copy;
}

// Marks the whole subtree at once, so IsDestroyed() is true immediately, but queues only the top
// object. A later Destroy of a marked descendant returns early and is not queued again.
void Engine::Destroy(SceneObject& object) {
    if (object.destroyPending_) return;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->destroyPending_ = true;
        for (auto& c : o->components_) c->destroyPending_ = true;
        for (SceneObject* child : o->children_) stack.push_back(child);
    }
    destroyObjects_.push_back(&object);
}

void Engine::Destroy(Component& component) {
    if (component.destroyPending_) return;
    component.destroyPending_ = true;
    destroyComponents_.push_back(&component);
}

void Engine::FreeTree(SceneObject& root) {
    // The hooks run first, while the tree is still complete and attached.
    lifecycle_.DestroyTree(root);
    root.DetachFromParent();
    std::vector<SceneObject*> order;
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // Parents are listed before their children, and the loop below walks backwards. For A with
        // children B and C the list is A, C, B, and they are freed as B, C, A.
        order.push_back(o);
        for (SceneObject* child : o->children_) stack.push_back(child);
    }
    // Children first: nothing is left pointing up at a freed parent.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        SceneObject* o = *it;
        OnObjectFreed.Raise(*o);
        o->scene_->Release(*o);  // the returned owner frees it here
    }
}

// Both queues are swapped into locals, so hooks add to fresh queues for the next round. After 16
// rounds the rest stays queued for the next call, which keeps hooks that go on destroying things
// from holding up the frame forever.
void Engine::ProcessDestroys() {
    // onDestroyed may destroy more; each round handles what the previous one queued.
    for (int round = 0; round < 16 && (!destroyObjects_.empty() || !destroyComponents_.empty());
         ++round) {
        std::vector<Component*> components;
        components.swap(destroyComponents_);
        for (Component* c : components) {
            if (c->object_->destroyPending_) continue;  // goes with its object below
            lifecycle_.DestroyComponent(*c);
            auto& list = c->object_->components_;
            // Erasing the owning pointer frees the component, so its hooks must have run by now.
            std::erase_if(list, [c](const auto& owned) { return owned.get() == c; });
        }
        std::vector<SceneObject*> objects;
        objects.swap(destroyObjects_);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            SceneObject* o = objects[i];
            if (!o) continue;
            // A later entry that now sits below this object is freed with it, so its entry is
            // cleared before the pointer dangles. In the order child, parent nothing is needed:
            // the child is detached and freed first.
            for (std::size_t j = i + 1; j < objects.size(); ++j)
                if (objects[j] && objects[j]->IsChildOf(*o)) objects[j] = nullptr;
            FreeTree(*o);
        }
    }
    lifecycle_.Compact();
}

// Moves the object and its subtree to the persistent scene, which ActivateScene does not free.
// Only a root can move, so it leaves its parent first. Objects already there are left as they are.
void Engine::KeepAcrossLoads(SceneObject& object) {
    if (&object.scene() == persistentScene_.get()) return;
    if (object.parent()) object.SetParent(nullptr, true);
    object.scene_->RemoveRoot(object);
    object.TransferTo(*persistentScene_);
    persistentScene_->AddRoot(object, persistentScene_->roots().size());
}

SceneObject* Engine::FindObject(std::string_view name, bool includeInactive) {
    SceneObject* found = nullptr;
    Walk(includeInactive, [&](SceneObject& o) {
        if (o.name() == name) found = &o;
        return found == nullptr;
    });
    return found;
}

std::size_t Engine::objectCount() const {
    return activeScene_->objectCount() + persistentScene_->objectCount();
}

// --- scenes ----------------------------------------------------------------------------------

void Engine::LoadScene(std::string name) {
    // Only notes the name; the change happens at the start of a frame, and the latest request
    // wins.
    if (pendingAsync_) {
        log::Info("background load of scene '{}' cancelled: '{}' was asked for",
                  pendingAsync_->sceneName(), name);
        pendingAsync_->Cancel();
        pendingAsync_.reset();
    }
    // A scene built ahead is kept only for the same name, so PrepareScene("Game") followed by
    // LoadScene("Game") does not build twice.
    if (preparedScene_ && preparedScene_->name() != name) preparedScene_.reset();
    pendingScene_ = std::move(name);
}

// Builds the scene now, so that the coming change only has to activate it. Returns an empty string
// on success; on failure the request is withdrawn and the current scene stays.
std::string Engine::PrepareScene(const std::string& name) {
    LoadScene(name);
    if (preparedScene_) return {};
    auto scene = BuildScene(name);
    if (!scene) {
        pendingScene_.reset();
        return scene.error();
    }
    preparedScene_ = std::move(*scene);
    return {};
}

// Raises the start event at once, unlike LoadScene, whose event waits for ApplySceneChange.
std::shared_ptr<SceneLoadOperation> Engine::LoadSceneAsync(std::string name) {
    OnSceneLoadStarted.Raise(name);
    pendingScene_.reset();
    preparedScene_.reset();
    pendingAsync_ = std::make_shared<SceneLoadOperation>(*this, std::move(name));
    return pendingAsync_;
}

bool Engine::IsLoadingScene() const {
    return pendingScene_.has_value() || pendingAsync_ != nullptr;
}

// Builds the whole scene in one blocking call, reading "Game" from scenes/Game.json under the
// asset root. On an error the partly built scene is freed on return and the active one is
// untouched.
tl::expected<std::unique_ptr<Scene>, std::string> Engine::BuildScene(const std::string& name) {
    const std::string label = "scenes/" + name + ".json";
    auto document = ReadJsonFile(assetRoot_ / "scenes" / (name + ".json"), label);
    if (!document) return tl::unexpected(document.error());
    auto scene = std::make_unique<Scene>(name, false);
    SceneBuilder builder(*this, *scene, label, std::move(*document));
    std::string error = builder.BeginScene();
    while (error.empty() && !builder.done()) error = builder.Step(1u << 20);
    if (error.empty()) error = builder.Finish();
    if (!error.empty()) return tl::unexpected(error);
    return scene;
}

std::string Engine::ValidateScene(const std::string& name) {
    auto scene = BuildScene(name);
    return scene ? std::string{} : scene.error();
}

void Engine::ApplySceneChange() {
    if (pendingScene_) {
        // The request is taken out before any handler or hook runs, so a LoadScene made by one of
        // them is kept for the next frame.
        const std::string name = std::move(*pendingScene_);
        pendingScene_.reset();
        OnSceneLoadStarted.Raise(name);
        if (preparedScene_) return ActivateScene(std::move(preparedScene_));
        auto scene = BuildScene(name);
        // Failure of a direct load is fatal, whereas a failed background load below is just
        // dropped and the current scene plays on.
        if (!scene) return SetFatalError(scene.error());
        ActivateScene(std::move(*scene));
        return;
    }
    if (pendingAsync_) {
        std::unique_ptr<Scene> scene = pendingAsync_->Step();
        if (scene) {
            // Moving the operation out first leaves pendingAsync_ empty while hooks run, so a load
            // they start is not overwritten.
            auto operation = std::move(pendingAsync_);
            ActivateScene(std::move(scene));
            operation->MarkActivated();
        } else if (pendingAsync_->failed()) {
            pendingAsync_.reset();
        }
    }
}

// Frees the old trees before the new scene takes their place; persistent objects stay.
// OnSceneActivated comes after the new trees are woken but before their onBegin, which Frame()
// runs next.
void Engine::ActivateScene(std::unique_ptr<Scene> scene) {
    const std::vector<SceneObject*> oldRoots = activeScene_->roots();
    for (SceneObject* root : oldRoots) FreeTree(*root);
    ProcessDestroys();
    activeScene_ = std::move(scene);
    activeScene_->live_ = true;
    ++hierarchyVersion_;
    time_.RestartFixedSteps();
    lifecycle_.WakeTrees(activeScene_->roots());
    OnSceneActivated.Raise(activeScene_->name());
}

}  // namespace ps
