// Pointer events: mouse and touch presses, drags and releases in window pixels (origin top-left,
// y down), queued by the windowed front end before each engine frame and drained once a frame by
// the UI's event system. Headless runs push nothing; tests push their own. The queue is
// process-wide and main-thread only; StaticState::ResetAll empties it.
// A sample waits for the next frame, whose scene change may free the camera it was made with:
// it holds that camera by Ref, and the event system delivers a sample whose camera has gone with
// the main camera of the delivering frame (docs/ui.md).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace ps {

class Camera;

struct PointerEvent {
    // The mouse is kMouseId (left button only); touches count from 0 in the order fingers land.
    static constexpr int kMouseId = -1;
    enum class Phase : std::uint8_t { Down, Move, Up };

    int pointerId = kMouseId;
    Phase phase = Phase::Down;
    Vec2 position{0.0f};       // window pixels, top-left origin
    Ref<const Camera> camera;  // the main camera when the event happened (may be empty)
};

class PointerEvents {
public:
    static void Push(const PointerEvent& event);
    // Everything pushed since the last drain, oldest first; the queue is left empty.
    static std::vector<PointerEvent> Drain();
    // The same, appended to `out`; the queue keeps its storage, so draining every frame
    // allocates nothing once it has grown.
    static void DrainInto(std::vector<PointerEvent>& out);
    static std::size_t Pending();
};

}  // namespace ps
