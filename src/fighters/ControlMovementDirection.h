// ControlMovementDirection: the UI axes along which the on-screen joystick's knob may move, as a
// 32-bit flag set. Plain value type.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "platform/registry/FieldCodecs.h"

namespace ps {

enum class ControlMovementDirection : std::int32_t {
    Horizontal = 1,
    Vertical = 2,
    Both = 3,
};

constexpr bool HasFlag(ControlMovementDirection set, ControlMovementDirection flag) {
    return (static_cast<std::int32_t>(set) & static_cast<std::int32_t>(flag)) != 0;
}

template <>
struct EnumNames<ControlMovementDirection> {
    static constexpr std::array<std::pair<ControlMovementDirection, const char*>, 3> values{{
        {ControlMovementDirection::Horizontal, "Horizontal"},
        {ControlMovementDirection::Vertical, "Vertical"},
        {ControlMovementDirection::Both, "Both"},
    }};
};

}  // namespace ps
