// Conversions between the engine's GLM types and Bullet's (single precision), and the finite
// checks every value passes before it reaches Bullet. Header only; pure functions.
#pragma once

#include <cmath>

#include <bullet/LinearMath/btQuaternion.h>
#include <bullet/LinearMath/btTransform.h>
#include <bullet/LinearMath/btVector3.h>

#include "platform/core/Math.h"

namespace ps::bt {

inline btVector3 ToBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform Pose(const Vec3& p, const Quat& r) {
    return btTransform(ToBt(r), ToBt(p));
}

inline bool Finite(float f) {
    return std::isfinite(f);
}
inline bool Finite(const Vec3& v) {
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}
inline bool Finite(const Quat& q) {
    return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w);
}

}  // namespace ps::bt
