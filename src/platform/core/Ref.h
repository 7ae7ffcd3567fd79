// Ref<T>: a reference to a scene object, a component, or an interface a component implements,
// that reads as empty once its target has been freed.
//
// Every scene object and component takes a slot of the reference table when it is made and gives
// it back when its memory is freed; giving a slot back bumps its generation. A Ref keeps the
// target's address together with the slot and the generation it saw, and answers get() by
// comparing generations: a stale Ref never touches the memory it once pointed at, and a slot
// reused by a newer object never matches an older Ref. Reading costs one indexed load.
//
// Use a Ref for anything kept past the current frame; a raw pointer only within one frame or to
// something that provably outlives the holder (docs/architecture.md). Main thread only.
#pragma once

#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace ps {

// A slot of the reference table as a target holds it. {0, 0} is the null slot, always "alive",
// which lets an empty Ref answer get() with the same single compare.
struct RefSlot {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    bool operator==(const RefSlot&) const = default;
};

// The process-wide table of slot generations. Slots are never handed back to a reset: a Ref
// taken in one engine stays safely empty in the next.
class RefTable {
public:
    static RefSlot Acquire();
    static void Release(RefSlot slot);
    static bool Alive(RefSlot slot) { return generations_[slot.index] == slot.generation; }
    // Slots in use (the null slot not counted).
    static std::size_t LiveCount();

private:
    static std::vector<std::uint32_t> generations_;
    static std::vector<std::uint32_t> free_;
};

class Component;
class SceneObject;

// Targets that own a slot: SceneObject and Component, through refSlot().
template <typename T>
concept SlotOwner = requires(const T& t) {
    { t.refSlot() } -> std::same_as<RefSlot>;
};

namespace detail {
// Out of line, so that a Ref<Component> or Ref<SceneObject> works where the type is incomplete;
// defined with those types in platform/scene/Component.cpp.
RefSlot SlotOf(const Component* component);
RefSlot SlotOf(const SceneObject* object);
// The slot of an interface pointer whose object is a component (cross-cast, taken once); the
// null slot, with a logged error, when it is not a component.
RefSlot InterfaceSlotOf(const Component* component);
template <typename T>
RefSlot SlotOf(const T* target) {
    static_assert(sizeof(T) > 0, "a Ref<T> is set where T is a complete type");
    if (!target) return {};
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Component> ||
                  std::is_same_v<std::remove_cv_t<T>, SceneObject>) {
        return SlotOf(static_cast<const std::remove_cv_t<T>*>(target));
    } else if constexpr (SlotOwner<T>) {
        return target->refSlot();
    } else {
        static_assert(std::is_polymorphic_v<T>, "a Ref to an interface needs a polymorphic type");
        return InterfaceSlotOf(dynamic_cast<const Component*>(target));
    }
}
}  // namespace detail

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : target_(target), slot_(detail::SlotOf(target)) {
        if (slot_ == RefSlot{}) target_ = nullptr;  // not owned by anything that can be freed
    }
    template <typename U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& other)
        : target_(other.get()), slot_(other.slot()) {
        if (!target_) slot_ = {};
    }

    // The target, or null when it was never set or has been freed.
    T* get() const { return RefTable::Alive(slot_) ? target_ : nullptr; }
    T* operator->() const {
        T* target = get();
        assert(target && "reading an empty Ref");
        return target;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { *this = Ref(); }

    RefSlot slot() const { return slot_; }
    // Same live target (two empty Refs are equal).
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    T* target_ = nullptr;
    RefSlot slot_{};
};

}  // namespace ps
