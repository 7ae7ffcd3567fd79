// ComponentCast<T>(component): dynamic_cast<T*>(component), remembered per most-derived type.
//
// The scene queries (GetComponent, FindAll, FindFirst) test every component they pass against T.
// A dynamic_cast walks the type's base classes and compares type names as strings, which made
// these queries the largest cost of a headless frame. For a given most-derived type the answer
// never changes: either no T, or the T at a fixed distance from the Component base (Component is
// a single, non-virtual base of every component). So the first cast for a most-derived type is a
// real dynamic_cast, and its answer (the distance, or "none") is kept in a small table per T
// keyed by the address of the type's std::type_info; later casts cost a virtual typeid load and a
// probe. A full table falls back to dynamic_cast. Works for interfaces a component implements
// (cross casts) and for const T.
// Threading: main thread only, like the scene objects it is used on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "platform/scene/Component.h"

namespace ps {

namespace detail {

// Answers of one target type, by most-derived type: facts about types, so never reset.
struct CastMemo {
    static constexpr std::size_t kSize = 256;  // power of two; more types than the game has
    static constexpr std::ptrdiff_t kNone = PTRDIFF_MIN;
    std::array<const std::type_info*, kSize> types{};
    std::array<std::ptrdiff_t, kSize> offsets{};
};

template <typename T>
CastMemo& MemoOf() {
    static CastMemo memo;
    return memo;
}

}  // namespace detail

template <typename T>
T* ComponentCast(Component* component) {
    using Target = std::remove_cv_t<T>;
    if (!component) return nullptr;
    if constexpr (std::is_same_v<Target, Component>) {
        return component;
    } else {
        detail::CastMemo& memo = detail::MemoOf<Target>();
        const std::type_info* type = &typeid(*component);
        const auto bytes = reinterpret_cast<char*>(component);
        std::size_t slot =
            (reinterpret_cast<std::uintptr_t>(type) >> 4) & (detail::CastMemo::kSize - 1);
        for (std::size_t probe = 0; probe < detail::CastMemo::kSize; ++probe) {
            if (memo.types[slot] == type) {
                const std::ptrdiff_t offset = memo.offsets[slot];
                return offset == detail::CastMemo::kNone
                           ? nullptr
                           : reinterpret_cast<Target*>(bytes + offset);
            }
            if (!memo.types[slot]) {
                Target* cast = dynamic_cast<Target*>(component);
                memo.types[slot] = type;
                memo.offsets[slot] =
                    cast ? reinterpret_cast<char*>(cast) - bytes : detail::CastMemo::kNone;
                return cast;
            }
            slot = (slot + 1) & (detail::CastMemo::kSize - 1);
        }
        return dynamic_cast<Target*>(component);
    }
}

template <typename T>
const T* ComponentCast(const Component* component) {
    return ComponentCast<const T>(const_cast<Component*>(component));
}

}  // namespace ps
