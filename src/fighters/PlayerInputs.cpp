/*
 * Links the stick's release to the ultimate event and turns the sampled axes into a flat direction
 * relative to the camera.
 */
#include "fighters/PlayerInputs.h"

#include "fighters/InputsManager.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"

namespace ps {

void PlayerInputs::onBegin() {
    // Held by Ref: the stick keeps the action after this component is gone.
    if (InputsManager* inputs = InputsManager::Instance()) {
        Ref<PlayerInputs> self(this);
        inputs->SetPointerUpAction([self] {
            if (PlayerInputs* me = self.get()) me->UltimateInput();
        });
    }
}

Vec3 PlayerInputs::GetMoveDirection() {
    _moveDirection = GetInputs();
    return _moveDirection;
}

Vec3 PlayerInputs::GetInputs() {
    const InputsManager* inputs = InputsManager::Instance();
    if (!inputs) return Vec3(0.0f);
    Vec3 direction(inputs->MoveDirectHorizontal(), 0.0f, inputs->MoveDirectVertical());
    if (const Camera* camera = Camera::Main(engine())) direction = camera->object().rotation() * direction;
    // Flattening shortens the vector under a tilted camera: pitched 60 degrees, a forward push of
    // (0, 0, 1) keeps a flat length of 0.5, which PlayerMove normalises again.
    direction.y = 0.0f;
    return direction;
}

}  // namespace ps
