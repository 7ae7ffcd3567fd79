// CharacterInput: where a fighter's wished movement comes from (the player's stick and keys).
#pragma once

#include "platform/core/Math.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class CharacterInput : public Component {
public:
    virtual void SetInputs() {}
    // World-space movement direction wished for now; zero without input.
    virtual Vec3 GetMoveDirection() = 0;
    // The raw direction GetMoveDirection is made from.
    virtual Vec3 GetInputs() = 0;

    static void Reflect(TypeBuilder<CharacterInput>&) {}
};

}  // namespace ps
