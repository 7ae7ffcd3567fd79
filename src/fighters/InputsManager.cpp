/*
 * Samples the two movement axes each tick, keeps them for readers that reach the manager through
 * Instance, and echoes them to the on-screen knob.
 */
#include "fighters/InputsManager.h"

#include "platform/core/StaticState.h"
#include "platform/input/Input.h"

namespace ps {

namespace {
const bool registered = StaticState::Register([] { InputsManager::ResetInstance(); });
}

void InputsManager::Reflect(TypeBuilder<InputsManager>& t) {
    t.Field("_moveJoystick", &InputsManager::_moveJoystick);
}

void InputsManager::SetPointerUpAction(std::function<void()> action) {
    if (SimpleJoystick* stick = _moveJoystick.get()) stick->OnPointerUpAction = std::move(action);
}

void InputsManager::onTick() {
    _moveDirectVertical = Input::GetAxis("Vertical");
    _moveDirectHorizontal = Input::GetAxis("Horizontal");
    if (SimpleJoystick* stick = _moveJoystick.get())
        stick->SetStickPosition(Vec2(_moveDirectHorizontal, _moveDirectVertical));
}

void InputsManager::onDestroyed() {
    // A newer manager may have taken the slot in its onCreate, and the end of an older one must
    // not clear that.
    if (_instance == this) _instance = nullptr;
}

}  // namespace ps
