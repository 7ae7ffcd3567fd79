// IdleSpin: turns its object about a local axis at a steady rate, in game time: the idle look of
// a coin lying in the arena. No state beyond its fields. Main thread only.
#pragma once

#include "platform/core/Math.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class IdleSpin : public Component {
public:
    Vec3 _axis{0.0f, 1.0f, 0.0f};  // in the parent's space; need not be unit length
    float _degreesPerSecond = 180.0f;

    void onTick() override;

    static void Reflect(TypeBuilder<IdleSpin>& t);
};

}  // namespace ps
