// SphereCollider: a sphere of `radius` around the collider's centre. Bullet spheres stay round,
// so the radius is scaled by the largest absolute axis of the object's lossy scale.
// Life cycle and threading as Collider.
#pragma once

#include "platform/physics/Collider.h"

namespace ps {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;  // [m, before scale; > 0, at most 10000]

    void SetRadius(float r);
    static void Reflect(TypeBuilder<SphereCollider>& t);

protected:
    Vec3 shapeParams() const override { return {radius, 0.0f, 0.0f}; }
    bool ValidParams() const override;
    void RestoreParams(const Vec3& p) override { radius = p.x; }
    std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const override;
};

}  // namespace ps
