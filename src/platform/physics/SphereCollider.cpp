/*
 * Checks a sphere's radius and builds the Bullet shape for it at a given scale.
 */
#include "platform/physics/SphereCollider.h"

#include <bullet/btBulletCollisionCommon.h>

#include "platform/core/Log.h"
#include "platform/physics/BulletMath.h"

namespace ps {

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    ReflectBase(t);
    t.Field("radius", &SphereCollider::radius).AtLeast(0.0).AtMost(limits::kSize);
}

void SphereCollider::SetRadius(float r) {
    // ValidParams reads the member, so the new value goes in first and is put back if refused.
    const float old = radius;
    radius = r;
    if (!ValidParams()) {
        radius = old;
        return;
    }
}

bool SphereCollider::ValidParams() const {
    if (bt::Finite(radius) && radius >= 0) return true;
    log::Error("'{}': SphereCollider radius must be finite and not negative; kept the previous one",
               object().name());
    return false;
}

// The sphere stays round by taking the largest axis scale, signs dropped: radius 0.5 at scale (1,
// -3, 2) gives 1.5. A zero radius or scale still yields 1e-3.
std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const Vec3& scale) const {
    const Vec3 s = glm::abs(scale);
    return std::make_unique<btSphereShape>(std::max(radius * std::max({s.x, s.y, s.z}), 1e-3f));
}

}  // namespace ps
