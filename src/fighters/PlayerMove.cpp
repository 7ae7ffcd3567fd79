/*
 * Steers the rigid body by bounded velocity changes toward the direction last given, then reports
 * moving or idle from the wish and the body's speed.
 */
#include "fighters/PlayerMove.h"

#include <algorithm>

#include "platform/physics/Rigidbody.h"

namespace ps {

namespace {
// Vector equality as the engine's vectors compare: the squared difference below 1e-10.
bool IsZero(const Vec3& v) { return SqrLength(v) < 9.9999994e-11f; }
}  // namespace

void PlayerMove::onCreate() {
    _rigidbody = GetComponent<Rigidbody>();
}

void PlayerMove::Move() {
    Rigidbody* body = _rigidbody.get();
    if (!body) return;
    Vec3 flat(_moveDirection.x, 0.0f, _moveDirection.z);
    const float length = glm::length(flat);
    const Vec3 direction = length > 0.00001f ? flat / length : Vec3(0.0f);
    _targetVelocity = direction * _moveSpeed;
    Vec3 change = _targetVelocity - body->velocity();
    // With a limit of 1 and a wanted x velocity of 5 from rest, one step asks for a change of 1,
    // not 5. The limit must not be negative, since std::clamp needs its low bound at or below its
    // high one.
    change.x = std::clamp(change.x, -_maxVelocityChange, _maxVelocityChange);
    change.z = std::clamp(change.z, -_maxVelocityChange, _maxVelocityChange);
    change.y = 0.0f;
    body->AddForce(change, ForceMode::VelocityChange);
    body->SetAngularVelocity(Vec3(0.0f));
    const bool wishes = !IsZero(_moveDirection);
    // A zero direction has no heading to look along, so no turn is asked for then.
    if (wishes) body->MoveRotation(LookRotation(_moveDirection));
    const double speed = glm::length(glm::dvec3(body->velocity()));
    if (speed > 0.01 && wishes)
        OnMove.Raise();
    else
        OnIdle.Raise();
}

void PlayerMove::StopMove() {
    if (Rigidbody* body = _rigidbody.get()) body->SetVelocity(Vec3(0.0f));
    _moveDirection = Vec3(0.0f);
}

}  // namespace ps
