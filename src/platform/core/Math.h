// Math types shared by the whole game: GLM vectors and quaternions, y up, right-handed.
// Vec3 is three 32-bit floats; Quat is a unit quaternion (GLM stores w, x, y, z).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace ps {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Straight RGBA colour, each channel 0..1.
using Color = glm::vec4;

inline Quat IdentityQuat() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

// Rotation from Euler angles in degrees, applied Z, then X, then Y (the usual game-engine order).
inline Quat EulerDegrees(const Vec3& degrees) {
    const Vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) *
           glm::angleAxis(r.z, Vec3(0, 0, 1));
}

inline bool IsFinite(float v) { return std::isfinite(v); }
inline bool IsFinite(const Vec3& v) { return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z); }
inline bool IsFinite(const Quat& q) {
    return IsFinite(q.x) && IsFinite(q.y) && IsFinite(q.z) && IsFinite(q.w);
}

inline float SqrLength(const Vec3& v) { return glm::dot(v, v); }
inline float Distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

// The rotation whose forward (+z) points along `forward` with its up as near `up` as it can be.
// A zero forward gives the identity; along `up`, the right stays +x.
inline Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0.0f, 1.0f, 0.0f)) {
    const float length = glm::length(forward);
    if (!(length > 0.0f)) return IdentityQuat();
    const Vec3 f = forward / length;
    Vec3 right = glm::cross(up, f);
    const float rightLength = glm::length(right);
    right = rightLength > 1e-6f ? right / rightLength : Vec3(1.0f, 0.0f, 0.0f);
    return glm::normalize(glm::quat_cast(glm::mat3(right, glm::cross(f, right), f)));
}

}  // namespace ps
