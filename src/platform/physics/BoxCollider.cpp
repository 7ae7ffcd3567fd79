/*
 * Validates a box's edge lengths and turns them into a Bullet shape. SetSize stores the new value
 * before checking it, because ValidParams tests the field itself, and puts the old one back on
 * refusal.
 */
#include "platform/physics/BoxCollider.h"

#include <algorithm>

#include <bullet/btBulletCollisionCommon.h>

#include "platform/core/Log.h"
#include "platform/physics/BulletMath.h"

namespace ps {

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    ReflectBase(t);
    t.Field("size", &BoxCollider::size).AtLeast(0.0).AtMost(limits::kSize);
}

void BoxCollider::SetSize(const Vec3& s) {
    const Vec3 old = size;
    size = s;
    if (!ValidParams()) {
        size = old;
        return;
    }
}

bool BoxCollider::ValidParams() const {
    if (bt::Finite(size) && size.x >= 0 && size.y >= 0 && size.z >= 0) return true;
    log::Error("'{}': BoxCollider size must be finite and not negative; kept the previous one",
               object().name());
    return false;
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const Vec3& scale) const {
    // Bullet takes half extents: size (2, 4, 0) at scale 1 gives (1, 2, 0.001), so a flat box
    // keeps some thickness.
    const Vec3 half = glm::max(glm::abs(size * scale) * 0.5f, Vec3(1e-3f));
    auto box = std::make_unique<btBoxShape>(bt::ToBt(half));
    // The margin lies inside the box; small boxes get a smaller one so they keep their size.
    box->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
    return box;
}

}  // namespace ps
