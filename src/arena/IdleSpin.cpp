/*
 * Adds a small turn per tick to the object's local rotation.
 */
#include "arena/IdleSpin.h"

#include "platform/scene/Engine.h"

namespace ps {

void IdleSpin::Reflect(TypeBuilder<IdleSpin>& t) {
    t.Field("_axis", &IdleSpin::_axis);
    t.Field("_degreesPerSecond", &IdleSpin::_degreesPerSecond);
}

void IdleSpin::onTick() {
    const float length = glm::length(_axis);
    // Too short an axis has no usable direction to divide out; the negated test also stops NaN.
    if (!(length > 1e-6f)) return;
    const float angle = glm::radians(_degreesPerSecond * engine().time().deltaTime());
    SceneObject& o = object();
    // Normalising keeps rounding errors from building up over many frames.
    o.SetLocalRotation(glm::normalize(glm::angleAxis(angle, _axis / length) * o.localRotation()));
}

}  // namespace ps
