// OffscreenIndicator: a marker on a scene object. While the component is enabled (and its object
// active) the windowed front end draws an arrow at the screen edge, inset by `margin`, pointing
// from the screen centre toward the object as the main camera sees it; nothing is drawn while
// the object itself is on screen. Headless runs draw nothing and behave the same otherwise.
// Life cycle: plain component, no per-frame work of its own. Threading: main thread only.
#pragma once

#include "platform/core/Math.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class OffscreenIndicator : public Component {
public:
    Color color{1.0f, 0.78f, 0.16f, 0.95f};
    float margin = 48.0f;  // [window pixels] >= 0, distance of the arrow's tip from the edge
    float size = 30.0f;    // [window pixels] >= 0, length of the arrow

    static void Reflect(TypeBuilder<OffscreenIndicator>& t);
};

// A screen point (window pixels, z = depth along the camera's forward) is visible exactly when
// depth > 0, 0 < x < width and 0 < y < height; every comparison is strict, so a point on the
// border or in the camera's plane is not visible. NaN is never visible.
bool IsScreenPointVisible(const Vec3& screenPoint, float screenWidth, float screenHeight);

// Where the edge arrow of an off-screen point goes.
struct IndicatorPlacement {
    Vec2 tip{0.0f};                 // window pixels, on the rectangle inset by the margin
    Vec2 direction{0.0f, 1.0f};     // unit, window pixels (y down): the way the arrow points
};

// The arrow for a point that is not visible: the ray from the screen centre toward the point
// (for points behind the camera the projection already keeps their side of the screen) meets
// the rectangle inset by `margin` (clamped to at most half the screen). A point straight ahead
// or straight behind (no direction) points down. Non-finite input points down too.
IndicatorPlacement PlaceIndicator(const Vec3& screenPoint, float screenWidth, float screenHeight,
                                  float margin);

}  // namespace ps
