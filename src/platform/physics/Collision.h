// Collision and RaycastHit: what a solid contact report and a ray query hand to game code.
// Plain values filled by the physics world after a step or a query; the collider pointers are
// valid for the rest of the frame (components are freed at its end). Main thread only.
#pragma once

#include "platform/core/Math.h"

namespace ps {

class Collider;
class Rigidbody;

// Passed to onCollided on both objects when two solid colliders start touching.
struct Collision {
    Collider* collider = nullptr;         // the receiving object's own collider
    Collider* other = nullptr;            // the collider it touched
    Rigidbody* otherRigidbody = nullptr;  // the other's body, or null for a static collider
    Vec3 point{0.0f};                     // world contact point [m]
    Vec3 normal{0.0f, 1.0f, 0.0f};        // unit, pointing from the other collider toward this one
    Vec3 relativeVelocity{0.0f};  // this body's velocity minus the other's before the step [m/s]
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{0.0f};    // world hit point [m]
    Vec3 normal{0.0f};   // surface normal at the hit
    float distance = 0;  // from the ray origin [m]
};

}  // namespace ps
