// CapsuleCollider: a capsule along local axis `direction` (0 = X, 1 = Y, 2 = Z) whose total
// length, caps included, is `height`. The height is scaled by the object's scale along that axis,
// the radius by the larger of the other two axes. A height below two radii gives a sphere.
// Life cycle and threading as Collider.
#pragma once

#include "platform/physics/Collider.h"

namespace ps {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;         // [m, before scale; > 0]
    float height = 2.0f;         // [m, before scale; 0 to 10000]
    std::int32_t direction = 1;  // [0, 1 or 2]

    void SetRadius(float r);
    void SetHeight(float h);
    void SetDirection(int axis);
    static void Reflect(TypeBuilder<CapsuleCollider>& t);

protected:
    Vec3 shapeParams() const override { return {radius, height, static_cast<float>(direction)}; }
    bool ValidParams() const override;
    void RestoreParams(const Vec3& p) override {
        radius = p.x;
        height = p.y;
        direction = static_cast<std::int32_t>(p.z);
    }
    std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const override;
};

}  // namespace ps
