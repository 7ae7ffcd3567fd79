// UiAlignment: where content sits inside a box (text inside a label, children inside a layout),
// one of nine positions. A plain value type; read from scene data by name ("MiddleCenter").
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "platform/core/Math.h"
#include "platform/registry/FieldCodecs.h"
#include "platform/ui/UiDrawData.h"

namespace ps {

enum class UiAlignment : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// Horizontal share of the free space left of the content: 0, 0.5 or 1.
inline float HorizontalShare(UiAlignment a) {
    return static_cast<int>(a) % 3 * 0.5f;
}
// Vertical share of the free space above the content (top-down): 0, 0.5 or 1.
inline float VerticalShare(UiAlignment a) {
    return static_cast<int>(a) / 3 * 0.5f;
}

template <>
struct EnumNames<UiAlignment> {
    static constexpr std::array<std::pair<UiAlignment, const char*>, 9> values{{
        {UiAlignment::UpperLeft, "UpperLeft"},
        {UiAlignment::UpperCenter, "UpperCenter"},
        {UiAlignment::UpperRight, "UpperRight"},
        {UiAlignment::MiddleLeft, "MiddleLeft"},
        {UiAlignment::MiddleCenter, "MiddleCenter"},
        {UiAlignment::MiddleRight, "MiddleRight"},
        {UiAlignment::LowerLeft, "LowerLeft"},
        {UiAlignment::LowerCenter, "LowerCenter"},
        {UiAlignment::LowerRight, "LowerRight"},
    }};
};

template <>
struct EnumNames<UiFillMethod> {
    static constexpr std::array<std::pair<UiFillMethod, const char*>, 3> values{{
        {UiFillMethod::Horizontal, "Horizontal"},
        {UiFillMethod::Vertical, "Vertical"},
        {UiFillMethod::Radial360, "Radial360"},
    }};
};

}  // namespace ps
