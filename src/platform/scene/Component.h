// Component: the base of everything the game attaches to a scene object.
//
// Life cycle (see docs/frame.md for the order inside a frame):
//   onCreate     once, the first time the object is active in a live scene; for a freshly loaded
//                scene or copy, every onCreate runs before any onEnabled of that batch
//   onEnabled    whenever the component becomes enabled while its object is active
//   onBegin      once, before the first physics or frame tick after it was first enabled
//   onPhysicsTick / onTick / onLateTick   every fixed step / frame while enabled and begun
//   onDisabled   when it stops being enabled or its object is deactivated
//   onDestroyed  once, at the end of the frame in which it or its object was destroyed
// Contact hooks arrive after each fixed step. Everything runs on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Routine.h"

namespace ps {

class SceneObject;
class Engine;
class Collider;
struct Collision;
struct TypeInfo;
struct RoutineState;
struct ComponentSource;

class Component {
public:
    // The per-frame hooks a type overrides, known from its declaration: the lifecycle calls each
    // hook only on components whose type overrides it.
    enum TickHooks : std::uint8_t { kTick = 1, kPhysicsTick = 2, kLateTick = 4, kAllTicks = 7 };
    template <typename T>
    static constexpr std::uint8_t TickHooksOf() {
        using Hook = void (Component::*)();
        std::uint8_t hooks = 0;
        if constexpr (!std::is_same_v<decltype(&T::onTick), Hook>) hooks |= kTick;
        if constexpr (!std::is_same_v<decltype(&T::onPhysicsTick), Hook>) hooks |= kPhysicsTick;
        if constexpr (!std::is_same_v<decltype(&T::onLateTick), Hook>) hooks |= kLateTick;
        return hooks;
    }

    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() { RefTable::Release(refSlot_); }

    virtual void onCreate() {}
    virtual void onBegin() {}
    virtual void onTick() {}
    virtual void onPhysicsTick() {}
    virtual void onLateTick() {}
    virtual void onEnabled() {}
    virtual void onDisabled() {}
    virtual void onDestroyed() {}
    virtual void onTriggerEntered(Collider& other) {}
    virtual void onTriggerExited(Collider& other) {}
    virtual void onCollided(const Collision& collision) {}

    SceneObject& object() const { return *object_; }
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, and its object active in a live scene: the state in which hooks run.
    bool IsActiveAndEnabled() const { return live_; }
    bool IsDestroyed() const { return destroyPending_; }
    // This component's slot in the reference table (see Ref<T>).
    RefSlot refSlot() const { return refSlot_; }

    // First component of type T on the same object (this one included).
    template <typename T>
    T* GetComponent() const;

    // Runs the routine's first step now; returns an empty handle (and logs) when the object is
    // not active in a live scene, since such a routine could never be resumed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Delayed call of one of this component's registered operations, after game seconds.
    // Pending calls survive deactivation and run unless cancelled or the component is destroyed.
    void Invoke(std::string_view operation, double seconds);
    void CancelInvoke(std::string_view operation);
    void CancelAllInvokes();
    bool IsInvoking(std::string_view operation) const;

    // The registered type of this component, or null for an unregistered type.
    const TypeInfo* type() const { return type_; }
    std::string_view typeName() const;
    // The file entry this component was read from (platform/scene/ComponentSource.h), or null
    // for one added at run time.
    const ComponentSource* source() const { return source_.get(); }

private:
    friend class SceneObject;
    friend class Engine;
    friend class Lifecycle;
    friend class SceneBuilder;

    SceneObject* object_ = nullptr;  // the owner, which frees its components before itself
    const TypeInfo* type_ = nullptr;
    std::shared_ptr<const ComponentSource> source_;
    RefSlot refSlot_ = RefTable::Acquire();
    std::vector<std::weak_ptr<RoutineState>> routines_;
    std::int32_t liveIndex_ = -1;  // slot in the lifecycle's list of created components
    std::int32_t hookIndex_[3] = {-1, -1, -1};  // slots in its tick, physics tick, late tick lists
    std::uint8_t tickHooks_ = kAllTicks;         // unknown types are called for every hook
    bool enabled_ = true;
    bool created_ = false;
    bool begun_ = false;
    bool live_ = false;
    bool beginQueued_ = false;
    bool destroyPending_ = false;
};

}  // namespace ps

// Components are always used together with their objects.
#include "platform/scene/SceneObject.h"
