// BoxCollider: a box of `size` (full edge lengths) around the collider's centre, scaled per axis
// by the object's lossy scale. Life cycle and threading as Collider.
#pragma once

#include "platform/physics/Collider.h"

namespace ps {

class BoxCollider : public Collider {
public:
    Vec3 size{1.0f};  // [m, before scale; each > 0, at most 10000]

    void SetSize(const Vec3& s);
    static void Reflect(TypeBuilder<BoxCollider>& t);

protected:
    Vec3 shapeParams() const override { return size; }
    bool ValidParams() const override;
    void RestoreParams(const Vec3& p) override { size = p; }
    std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const override;
};

}  // namespace ps
