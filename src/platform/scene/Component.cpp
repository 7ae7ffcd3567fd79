/*
 * Forwards a component's requests to the engine that owns its object: enabling goes to the
 * lifecycle, routines and delayed calls to their own queues. The component keeps only weak links
 * to the routines it started, so that it can stop them together. Nearly all of it goes through
 * object_, so the component must be attached first.
 */
#include "platform/scene/Component.h"

#include "platform/core/Log.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Engine.h"

namespace ps {

RefSlot detail::SlotOf(const Component* component) {
    return component ? component->refSlot() : RefSlot{};
}

RefSlot detail::SlotOf(const SceneObject* object) {
    return object ? object->refSlot() : RefSlot{};
}

RefSlot detail::InterfaceSlotOf(const Component* component) {
    if (!component) {
        log::Error("a reference was taken to something that is not a component; it reads as empty");
        return {};
    }
    return component->refSlot();
}

Engine& Component::engine() const { return object_->engine(); }

void Component::SetEnabled(bool enabled) { engine().lifecycle().SetEnabled(*this, enabled); }

std::string_view Component::typeName() const {
    return type_ ? std::string_view(type_->name) : std::string_view("(unregistered component)");
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!Lifecycle::IsAwake(*object_) || destroyPending_) {
        log::Error("{} on '{}': a routine cannot start while the object is inactive", typeName(),
                   object_->name());
        return {};
    }
    // Links to ended routines are dropped on each start, so the list does not grow with every
    // routine ever run.
    std::erase_if(routines_, [](const auto& weak) { return weak.expired(); });
    auto state = engine().routines().Start(std::move(routine), this);
    // A routine that ended within its first step has nothing left to stop, so it is not listed.
    if (state->finished) return {};
    routines_.push_back(state);
    return RoutineHandle(state);
}

void Component::StopRoutine(const RoutineHandle& handle) { engine().routines().Stop(handle); }

void Component::StopAllRoutines() {
    // Taking the list over first keeps the loop independent of changes to routines_ while routines
    // are stopped.
    auto routines = std::move(routines_);
    routines_.clear();
    for (auto& weak : routines)
        if (auto state = weak.lock()) engine().routines().Stop(*state);
}

void Component::Invoke(std::string_view operation, double seconds) {
    engine().delayedCalls().Add(*this, operation, seconds);
}

void Component::CancelInvoke(std::string_view operation) {
    engine().delayedCalls().Cancel(*this, operation);
}

void Component::CancelAllInvokes() { engine().delayedCalls().CancelAll(*this); }

bool Component::IsInvoking(std::string_view operation) const {
    return object_->engine().delayedCalls().IsPending(*this, operation);
}

}  // namespace ps
