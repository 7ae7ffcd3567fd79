// PointerEventData: what a pointer handler receives when the UI event system delivers a raw
// PointerEvent (platform/input/PointerEvent.h). Plain values.
#pragma once

#include <cstdint>

#include "platform/core/Math.h"
#include "platform/input/PointerEvent.h"

namespace ps {

class Camera;
class SceneObject;

struct PointerEventData {
    int pointerId = 0;
    Vec2 position{0.0f};                  // current, window pixels, top-left origin
    Vec2 delta{0.0f};                     // since the previous event of this pointer
    Vec2 pressPosition{0.0f};             // where it went down
    const Camera* pressCamera = nullptr;  // the camera of the press (may be null), for this call
    SceneObject* pressed = nullptr;       // object that received the press (null on a miss)
    SceneObject* hit = nullptr;           // topmost raycast target under the pointer now
};

}  // namespace ps
