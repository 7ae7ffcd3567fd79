/*
 * Translates SDL events one at a time into calls on Input and PointerEvents. Handle updates key,
 * button and pointer state as each event arrives, and EndEvents samples the stick afterwards, so
 * it has to follow the frame's last Handle. Mouse and touches share one pointer stream and are
 * told apart by id: the mouse has a fixed one, while a finger keeps a small index from touch to
 * lift. The object holds at most one open controller, taken at construction or when one is plugged
 * in.
 */
#include "app/SdlInput.h"

#include <algorithm>

#include <SDL.h>

#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/PointerEvent.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"

namespace ps::app {

namespace {

// Letters, digits and function keys are mapped by offset, so KeyCode must number each of these
// runs consecutively, as SDL does: SDLK_c is SDLK_a + 2 and becomes KeyCode::A + 2. A key that is
// not listed becomes KeyCode::None.
KeyCode MapKey(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sym - SDLK_0));
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sym - SDLK_F1));
    switch (sym) {
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        default: return KeyCode::None;
    }
}

// SDL numbers the middle button before the right one, so the numbers are mapped by case and not by
// subtracting one.
int MapButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// The main camera is looked up for each event, so a pointer event carries the camera that was
// current when it was pushed.
void Push(Engine& engine, int id, PointerEvent::Phase phase, float x, float y) {
    PointerEvents::Push({id, phase, {x, y}, Camera::Main(engine)});
}

}  // namespace

SdlInput::SdlInput() {
    // Stops at the first controller that opens; one that fails to open leaves the pointer null and
    // the search goes on.
    for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
        if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
}

SdlInput::~SdlInput() {
    if (controller_) SDL_GameControllerClose(controller_);
}

// Gives a finger its pointer id. With fingers 0 and 1 down, lifting the first frees 0, and the
// next touch takes 0 while the other stays 1. An unknown finger yields -2 unless `allocate` is
// set.
int SdlInput::FingerIndex(std::int64_t finger, bool allocate) {
    if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
    if (!allocate) return -2;
    int index = 0;  // the lowest index no finger holds
    auto taken = [&](int i) {
        return std::any_of(fingers_.begin(), fingers_.end(), [i](const auto& entry) { return entry.second == i; });
    };
    while (taken(index)) ++index;
    fingers_[finger] = index;
    return index;
}

void SdlInput::Handle(const SDL_Event& e, Engine& engine, bool pressOnOverlay) {
    const float w = static_cast<float>(Device::ScreenWidth()),
                h = static_cast<float>(Device::ScreenHeight());
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            Input::SetKey(MapKey(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as finger events
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            Input::SetMouseButton(MapButton(e.button.button), down);
            if (e.button.button != SDL_BUTTON_LEFT) break;
            if (down)
                log::Debug("input: mouse press at ({}, {}) {}", e.button.x, e.button.y,
                           pressOnOverlay ? "on the developer overlay" : "to the game");
            if (down && pressOnOverlay) break;
            // mouseDown_ is set only by a press that was passed on, so the release of a press held
            // back above stops here too.
            if (!down && !mouseDown_) break;
            mouseDown_ = down;
            Push(engine, PointerEvent::kMouseId, down ? PointerEvent::Phase::Down : PointerEvent::Phase::Up,
                 static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Input::SetMousePosition({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            if (mouseDown_)
                Push(engine, PointerEvent::kMouseId, PointerEvent::Phase::Move, static_cast<float>(e.motion.x),
                     static_cast<float>(e.motion.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const bool down = e.type == SDL_FINGERDOWN;
            // Only a touch down may claim an index; a move or lift of a finger whose down was not
            // seen gets -2 and is dropped.
            const int id = FingerIndex(e.tfinger.fingerId, down);
            if (id < 0) break;
            const auto phase = down ? PointerEvent::Phase::Down
                                    : (e.type == SDL_FINGERUP ? PointerEvent::Phase::Up : PointerEvent::Phase::Move);
            // SDL gives finger positions as fractions of the window, so 0.5 in a window 1920 wide
            // becomes 960.
            Push(engine, id, phase, e.tfinger.x * w, e.tfinger.y * h);
            if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (!controller_) {
                // In the added event `which` is a device index, as the open call wants; in the
                // removed event it is an instance id, hence the different lookup there.
                controller_ = SDL_GameControllerOpen(e.cdevice.which);
                if (controller_) log::Info("input: game controller '{}'", SDL_GameControllerName(controller_));
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (controller_ &&
                SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_)) == e.cdevice.which) {
                SDL_GameControllerClose(controller_);
                controller_ = nullptr;
            }
            break;
        default: break;
    }
}

void SdlInput::EndEvents(float dt) {
    // Stays zero without a controller, so unplugging one with the stick held over does not leave
    // the axes deflected.
    Vec2 stick{0.0f};
    if (controller_) {
        stick.x = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0f;
        stick.y = -SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0f;  // SDL: y down
    }
    Input::SetGamepadStick(stick);
    Input::UpdateAxes(dt);
}

}  // namespace ps::app
