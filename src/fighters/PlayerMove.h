// PlayerMove: moves the player's rigid body toward the wished direction in each physics step: any
// non-zero direction asks for full speed; the horizontal velocity changes by at most
// _maxVelocityChange per step in each of x and z, vertical motion is gravity's; the body turns at
// once to face the direction and never spins. Main thread only.
#pragma once

#include "fighters/CharacterMove.h"
#include "platform/core/Math.h"

namespace ps {

class Rigidbody;

class PlayerMove : public CharacterMove {
public:
    void Move() override;
    void StopMove() override;
    virtual void SetMaxVelocity(float value) { _maxVelocityChange = value; }
    void UpdateMoveDirection(const Vec3& direction) { _moveDirection = direction; }

    float maxVelocityChange() const { return _maxVelocityChange; }
    const Vec3& targetVelocity() const { return _targetVelocity; }
    const Vec3& moveDirection() const { return _moveDirection; }

    void onCreate() override;

    static void Reflect(TypeBuilder<PlayerMove>&) {}

private:
    Ref<Rigidbody> _rigidbody;
    float _maxVelocityChange = 0.0f;
    Vec3 _targetVelocity{0.0f};
    Vec3 _moveDirection{0.0f};
};

}  // namespace ps
