// CharacterMove: a fighter's mover. Every Move() step raises exactly one of OnMove (moving) or
// OnIdle (standing); the fighter turns these into the "move" animation flag.
#pragma once

#include "platform/core/Event.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class CharacterMove : public Component {
public:
    Event<> OnMove;
    Event<> OnIdle;

    virtual void Move() = 0;
    virtual void SetMoveSpeed(float speed) { _moveSpeed = speed; }
    virtual void SetRotateSpeed(float speed) { _rotateSpeed = speed; }
    virtual void StopMove() {}
    virtual void StartMove() {}

    float moveSpeed() const { return _moveSpeed; }
    float rotateSpeed() const { return _rotateSpeed; }

    static void Reflect(TypeBuilder<CharacterMove>&) {}

protected:
    float _moveSpeed = 0.0f;
    float _rotateSpeed = 0.0f;
};

}  // namespace ps
