// InputsManager: the scene's input sampler. Once a frame it reads the "Vertical" and "Horizontal"
// axes (keyboard or gamepad first, else the on-screen stick) and shows them on the stick, so keys
// move the knob too. It hands the stick's release action over for the player. Main thread only.
#pragma once

#include <functional>

#include "fighters/SimpleJoystick.h"

namespace ps {

class InputsManager : public Component {
public:
    Ref<SimpleJoystick> _moveJoystick;

    static InputsManager* Instance() { return _instance; }
    float MoveDirectVertical() const { return _moveDirectVertical; }
    float MoveDirectHorizontal() const { return _moveDirectHorizontal; }
    SimpleJoystick* MoveJoystick() const { return _moveJoystick.get(); }

    // The stick's release action from now on (replacing any earlier one).
    void SetPointerUpAction(std::function<void()> action);

    void onCreate() override { _instance = this; }
    void onTick() override;
    void onDestroyed() override;

    static void Reflect(TypeBuilder<InputsManager>& t);

private:
    static inline InputsManager* _instance = nullptr;

public:
    static void ResetInstance() { _instance = nullptr; }

private:
    float _moveDirectVertical = 0.0f;
    float _moveDirectHorizontal = 0.0f;
};

}  // namespace ps
