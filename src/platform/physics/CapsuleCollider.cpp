/*
 * Validates the capsule's numbers and builds the Bullet capsule for its axis. Each setter saves
 * all three numbers, writes its own field and restores the saved set if ValidParams refuses the
 * result.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>

#include <bullet/btBulletCollisionCommon.h>

#include "platform/core/Log.h"
#include "platform/physics/BulletMath.h"

namespace ps {

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    ReflectBase(t);
    t.Field("radius", &CapsuleCollider::radius).AtLeast(0.0).AtMost(limits::kSize);
    t.Field("height", &CapsuleCollider::height).AtLeast(0.0).AtMost(limits::kSize);
    t.Field("direction", &CapsuleCollider::direction).AtLeast(0.0).AtMost(2.0);
}

void CapsuleCollider::SetRadius(float r) {
    const Vec3 old = shapeParams();
    radius = r;
    if (!ValidParams()) return RestoreParams(old);
}

void CapsuleCollider::SetHeight(float h) {
    const Vec3 old = shapeParams();
    height = h;
    if (!ValidParams()) return RestoreParams(old);
}

void CapsuleCollider::SetDirection(int axis) {
    const Vec3 old = shapeParams();
    direction = axis;
    if (!ValidParams()) return RestoreParams(old);
}

bool CapsuleCollider::ValidParams() const {
    if (bt::Finite(radius) && radius >= 0 && bt::Finite(height) && height >= 0 && direction >= 0 &&
        direction <= 2)
        return true;
    log::Error(
        "'{}': CapsuleCollider needs a finite radius and height >= 0 and a direction of "
        "0, 1 or 2; kept the previous values",
        object().name());
    return false;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const Vec3& scale) const {
    const Vec3 s = glm::abs(scale);
    // direction is a public field and can be written without SetDirection; the clamp keeps the
    // index into s in range.
    const int axis = std::clamp(static_cast<int>(direction), 0, 2);
    // Picks the two axes across the capsule: for axis 2, (2 + 1) % 3 = 0 and (2 + 2) % 3 = 1, so X
    // and Y.
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    const float r = std::max(radius * across, 1e-3f);
    // Bullet's capsule height is only the distance between the cap centres, so both radii come
    // off. At scale 1, height 2 and radius 0.5 leave 1; height 0.6 would leave -0.4 and is raised
    // to 0.
    const float straight = std::max(height * s[axis] - 2.0f * r, 0.0f);
    switch (axis) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(r, straight);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(r, straight);
        // The plain btCapsuleShape lies along Y, which is axis 1.
        default:
            return std::make_unique<btCapsuleShape>(r, straight);
    }
}

}  // namespace ps
