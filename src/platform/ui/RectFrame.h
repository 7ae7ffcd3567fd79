// RectFrame: a UI rectangle resolved for one frame: where its local origin (the pivot) sits in
// UI world space, how many world units one local unit spans, and the rectangle in local units.
// UI world space is window pixels with the origin at the bottom-left and y up; draw data and
// pointer positions use window pixels with the origin at the top-left (ToWindow converts).
// A plain value, computed on demand from the hierarchy; never stored across frames.
#pragma once

#include <algorithm>

#include "platform/core/Math.h"
#include "platform/ui/UiDrawData.h"

namespace ps {

struct RectFrame {
    Vec2 origin{0.0f};  // UI world position of the pivot
    Vec2 scale{1.0f};   // world units per local unit, per axis
    Vec2 min{0.0f};     // local rectangle, relative to the pivot, y up
    Vec2 size{0.0f};
    float screenHeight = 0.0f;  // window height in pixels, for the top-left conversion

    Vec2 ToWorld(Vec2 local) const { return origin + scale * local; }
    Vec2 ToLocal(Vec2 world) const { return (world - origin) / scale; }
    // The rectangle in window pixels, top-left origin.
    UiRect ToWindow() const {
        const Vec2 a = ToWorld(min), b = ToWorld(min + size);
        const float left = std::min(a.x, b.x), right = std::max(a.x, b.x);
        const float bottom = std::min(a.y, b.y), top = std::max(a.y, b.y);
        return {left, screenHeight - top, right - left, top - bottom};
    }
    // A window point (top-left origin) in UI world space, and back.
    Vec2 WindowToWorld(Vec2 window) const { return {window.x, screenHeight - window.y}; }
};

}  // namespace ps
