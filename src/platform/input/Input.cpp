/*
 * Turns raw key, mouse and stick events into state that game code polls. The setters write into
 * one shared state, and the getters read it back. BeginFrame has to run before a frame's events
 * are fed in, since it wipes the press and release flags they set, and UpdateAxes after them, so
 * that the smoothed keyboard axes see the new held keys. An axis read prefers the keyboard or
 * stick and falls back to registered virtual axes.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cassert>
#include <cmath>
#include <vector>

#include "platform/core/StaticState.h"

namespace ps {

namespace {

constexpr std::size_t kKeys = static_cast<std::size_t>(KeyCode::Count);

struct InputState {
    std::bitset<kKeys> held, down, up;
    std::array<bool, Input::kMouseButtons> mouseHeld{}, mouseDown{}, mouseUp{};
    Vec2 mouse{0.0f};
    Vec2 stick{0.0f};
    float keyboardHorizontal = 0.0f;
    float keyboardVertical = 0.0f;
    // Not owned: an axis must be unregistered before it is destroyed, because axis reads
    // dereference each pointer.
    std::vector<VirtualAxis*> virtualAxes;  // registration order
};

InputState& State() {
    static InputState state;
    // Runs once, on first use. The reset assigns in place, so references to the state stay valid,
    // but it also empties the virtual axis list.
    static const bool registered = StaticState::Register([] { state = InputState{}; });
    (void)registered;
    return state;
}

std::size_t Index(KeyCode key) { return static_cast<std::size_t>(key); }
// Guards the bitset lookups, whose operator[] does no bounds check.
bool ValidKey(KeyCode key) { return key != KeyCode::None && Index(key) < kKeys; }
bool ValidButton(int b) { return b >= 0 && b < Input::kMouseButtons; }
bool NotZero(float v) { return std::abs(v) > Input::kAxisEpsilon; }

float Held(KeyCode a, KeyCode b) {
    return (State().held[Index(a)] || State().held[Index(b)]) ? 1.0f : 0.0f;
}

// One smoothed keyboard axis towards target -1, 0 or 1.
float Smooth(float value, float target, float dt) {
    if (target != 0.0f) {
        // With value 0.4, target -1 and a step of 0.1, the result is -0.1, not 0.3.
        if (value * target < 0.0f) value = 0.0f;  // snap on reversal
        return std::clamp(value + target * Input::kAxisSensitivity * dt, -1.0f, 1.0f);
    }
    // With no key held the value decays towards zero and lands on exactly 0 once within one step,
    // so it never oscillates around it.
    const float step = Input::kAxisGravity * dt;
    return std::abs(value) <= step ? 0.0f : value - std::copysign(step, value);
}

Vec2 DeadZoned(Vec2 stick) {
    if (!IsFinite(stick.x) || !IsFinite(stick.y)) return Vec2(0.0f);
    stick = glm::clamp(stick, Vec2(-1.0f), Vec2(1.0f));
    const float length = glm::length(stick);
    if (length <= Input::kStickDeadZone) return Vec2(0.0f);
    // Rescaling makes output grow from 0 at the dead zone's edge instead of jumping. With a dead
    // zone of 0.2, a length of 0.6 would give 0.5. The cap matters in the corners: (1, 1) has
    // length 1.41 and comes out as about (0.71, 0.71).
    const float scaled = std::min(1.0f, (length - Input::kStickDeadZone) / (1.0f - Input::kStickDeadZone));
    return stick / length * scaled;
}

// Compares magnitudes and keeps the sign; a tie goes to the first argument, the keyboard.
float Stronger(float a, float b) { return std::abs(a) >= std::abs(b) ? a : b; }

}  // namespace

float Input::GetDeviceAxis(std::string_view name) {
    const Vec2 stick = DeadZoned(State().stick);
    if (name == "Horizontal") return Stronger(State().keyboardHorizontal, stick.x);
    if (name == "Vertical") return Stronger(State().keyboardVertical, stick.y);
    return 0.0f;
}

float Input::GetAxis(std::string_view name) {
    const float device = GetDeviceAxis(name);
    if (NotZero(device)) return device;
    for (const VirtualAxis* axis : State().virtualAxes)
        if (axis->name == name && NotZero(axis->value)) return axis->value;
    // Once a virtual axis has this name, a device residue within the epsilon reads as exactly 0;
    // otherwise it is passed through.
    return IsVirtualAxisRegistered(name) ? 0.0f : device;
}

bool Input::GetKey(KeyCode key) { return ValidKey(key) && State().held[Index(key)]; }
bool Input::GetKeyDown(KeyCode key) { return ValidKey(key) && State().down[Index(key)]; }
bool Input::GetKeyUp(KeyCode key) { return ValidKey(key) && State().up[Index(key)]; }
bool Input::GetMouseButton(int b) { return ValidButton(b) && State().mouseHeld[b]; }
bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && State().mouseDown[b]; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && State().mouseUp[b]; }
Vec2 Input::MousePosition() { return State().mouse; }
// The stick as last set, without the dead zone that axis reads apply.
Vec2 Input::GamepadStick() { return State().stick; }
bool Input::AnyKey() {
    const auto& s = State();
    return s.held.any() || std::any_of(s.mouseHeld.begin(), s.mouseHeld.end(), [](bool b) { return b; });
}

void Input::RegisterVirtualAxis(VirtualAxis& axis) {
    auto& axes = State().virtualAxes;
    assert(std::find(axes.begin(), axes.end(), &axis) == axes.end() && "virtual axis registered twice");
    if (std::find(axes.begin(), axes.end(), &axis) == axes.end()) axes.push_back(&axis);
}

void Input::UnregisterVirtualAxis(VirtualAxis& axis) {
    auto& axes = State().virtualAxes;
    axes.erase(std::remove(axes.begin(), axes.end(), &axis), axes.end());
}

bool Input::IsVirtualAxisRegistered(std::string_view name) {
    const auto& axes = State().virtualAxes;
    return std::any_of(axes.begin(), axes.end(), [&](const VirtualAxis* a) { return a->name == name; });
}

void Input::BeginFrame() {
    auto& s = State();
    s.down.reset();
    s.up.reset();
    s.mouseDown.fill(false);
    s.mouseUp.fill(false);
}

// A press and release within one frame set both flags, so GetKeyDown still reports a tap that
// GetKey misses.
void Input::SetKey(KeyCode key, bool down) {
    if (!ValidKey(key)) return;
    auto& s = State();
    const std::size_t i = Index(key);
    if (s.held[i] == down) return;  // key repeat
    s.held[i] = down;
    (down ? s.down : s.up)[i] = true;
}

void Input::SetMouseButton(int button, bool down) {
    if (!ValidButton(button)) return;
    auto& s = State();
    if (s.mouseHeld[button] == down) return;
    s.mouseHeld[button] = down;
    (down ? s.mouseDown : s.mouseUp)[button] = true;
}

void Input::SetMousePosition(Vec2 position) { State().mouse = position; }
void Input::SetGamepadStick(Vec2 stick) { State().stick = stick; }

void Input::UpdateAxes(float dt) {
    // A zero, negative or non-finite dt freezes the smoothing, though a reversal still snaps to 0.
    if (!(dt > 0.0f) || !IsFinite(dt)) dt = 0.0f;
    auto& s = State();
    // Opposite keys cancel to a target of 0, so the axis decays as if both were released.
    const float h = Held(KeyCode::D, KeyCode::RightArrow) - Held(KeyCode::A, KeyCode::LeftArrow);
    const float v = Held(KeyCode::W, KeyCode::UpArrow) - Held(KeyCode::S, KeyCode::DownArrow);
    s.keyboardHorizontal = Smooth(s.keyboardHorizontal, h, dt);
    s.keyboardVertical = Smooth(s.keyboardVertical, v, dt);
}

void Input::Reset() { State() = InputState{}; }

}  // namespace ps
