// Input: what the player presses, for game code to read. Process-wide (like the device it
// stands for): the windowed front end feeds it from its events once per frame, before the
// engine's frame; headless runs feed nothing, so nothing is pressed; tests inject the same way
// the front end does. StaticState::ResetAll clears it. Main thread only.
//
// Axes. The device axes "Horizontal" and "Vertical" come from the keyboard (A/D and the left /
// right arrows; W/S and the up / down arrows) and the game pad's left stick. Keyboard axes are
// smoothed: they move towards the pressed direction at kAxisSensitivity per second, back to 0 at
// kAxisGravity per second, and snap to 0 first when the opposite direction is pressed. The stick
// has a radial dead zone (kStickDeadZone) and is rescaled to reach 1 at the rim. Of keyboard and
// stick, the one further from 0 is the device's value.
//
// Virtual axes. GetAxis(name) returns, in this order: the device's own axis of that name when it
// is not approximately zero (|v| > kAxisEpsilon); else the value of the first registered virtual
// axis of that name (registration order) that is not approximately zero; else 0. When no virtual
// axis of that name is registered the device's own axis is returned unchanged. Names without a
// device axis read 0 from the device.
#pragma once

#include <string_view>

#include "platform/core/Math.h"
#include "platform/input/KeyCode.h"
#include "platform/input/VirtualAxis.h"

namespace ps {

class Input {
public:
    static constexpr float kAxisEpsilon = 1e-5f;
    static constexpr float kAxisSensitivity = 3.0f;  // [1/s] towards a pressed direction
    static constexpr float kAxisGravity = 3.0f;      // [1/s] back to 0 when released
    static constexpr float kStickDeadZone = 0.2f;    // fraction of the stick's travel
    static constexpr int kMouseButtons = 3;          // 0 left, 1 right, 2 middle

    // --- reading (game code) ---
    static float GetAxis(std::string_view name);
    static float GetDeviceAxis(std::string_view name);  // keyboard or stick only
    static bool GetKey(KeyCode key);      // held
    static bool GetKeyDown(KeyCode key);  // went down this frame
    static bool GetKeyUp(KeyCode key);    // went up this frame
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 MousePosition();  // window pixels, top-left origin
    static Vec2 GamepadStick();   // raw, as last set (recordings keep it)
    static bool AnyKey();

    // --- virtual axes (owned by their registrants) ---
    // Several axes may share a name; they are kept in registration order. Registering the same
    // record twice is a programmer error.
    static void RegisterVirtualAxis(VirtualAxis& axis);
    // No effect when the record is not registered.
    static void UnregisterVirtualAxis(VirtualAxis& axis);
    static bool IsVirtualAxisRegistered(std::string_view name);

    // --- feeding (front end, tests), once per frame in this order ---
    // Forgets this frame's down / up edges.
    static void BeginFrame();
    static void SetKey(KeyCode key, bool down);
    static void SetMouseButton(int button, bool down);
    static void SetMousePosition(Vec2 position);
    // Raw left stick, each -1..1, y up; (0, 0) when no pad is connected.
    static void SetGamepadStick(Vec2 stick);
    // Advances the keyboard axes' smoothing by dt real seconds (negative or NaN counts as 0).
    static void UpdateAxes(float dt);

    static void Reset();
};

}  // namespace ps
