// PointerEvent: one raw pointer sample the front end hands the UI event system (mouse button or
// finger): id, phase, position in window pixels (top-left origin, y down) and the camera the
// pointer is seen through (may be null; screen-space overlay canvases ignore it).
// PointerEventData: what a handler receives when the event system delivers it. Plain values.
#pragma once

#include <cstdint>

#include "platform/core/Math.h"

namespace ps {

class Camera;
class SceneObject;

struct PointerEvent {
    enum class Phase : std::uint8_t { Down, Move, Up };
    int pointerId = 0;
    Phase phase = Phase::Down;
    Vec2 position{0.0f};
    const Camera* camera = nullptr;
};

struct PointerEventData {
    int pointerId = 0;
    Vec2 position{0.0f};                  // current, window pixels, top-left origin
    Vec2 delta{0.0f};                     // since the previous event of this pointer
    Vec2 pressPosition{0.0f};             // where it went down
    const Camera* pressCamera = nullptr;  // the camera of the press (may be null)
    SceneObject* pressed = nullptr;       // object that received the press (null on a miss)
    SceneObject* hit = nullptr;           // topmost raycast target under the pointer now
};

}  // namespace ps
