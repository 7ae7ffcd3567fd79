// Collider: the base of the box, sphere and capsule colliders. While the component is enabled
// and its object active it is part of the physics world (PhysicsWorld::Of(engine)): as a solid
// shape of the Rigidbody on its own object, or else on its own (static solid, or trigger volume).
// It leaves the world at once in onDisabled / onDestroyed; no report reaches it afterwards.
// Shapes follow the object's lossy scale (see docs/physics.md). Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/Math.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

class btCollisionShape;
class btCollisionObject;

namespace ps {

class PhysicsWorld;
class Rigidbody;

// World-space axis-aligned box.
struct Bounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
};

class Collider : public Component {
public:
    Vec3 center{0.0f};  // shape centre in the object's local space [m, before scale; within 1e6]
    bool isTrigger = false;

    Collider();
    ~Collider() override;

    // Non-finite values are refused with a logged error; the previous value stays.
    void SetCenter(const Vec3& c);
    void SetTrigger(bool trigger);

    // The shape centre in world space (object transform applied to `center`).
    Vec3 worldCenter() const;
    // World bounds of the shape as the physics world last placed it; the object's position
    // when the collider is not in the world.
    Bounds bounds() const;
    // The enabled Rigidbody on this object or the nearest ancestor, or null.
    Rigidbody* attachedRigidbody() const;
    // In the physics world now (enabled, object active, not destroyed).
    bool inWorld() const { return world_ != nullptr; }
    // Stable order key: colliders get increasing ids when they first join a world.
    std::uint64_t id() const { return id_; }

    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

    // The base fields, listed by each concrete collider's Reflect.
    template <typename T>
    static void ReflectBase(FieldTable<T>& t) {
        t.Field("center", &Collider::center).AtLeast(-limits::kDistance).AtMost(limits::kDistance);
        t.Field("isTrigger", &Collider::isTrigger);
    }

protected:
    // The three shape numbers (size, or radius/height/axis) used to notice edits.
    virtual Vec3 shapeParams() const = 0;
    // False (with a logged error) when a field holds an unusable value.
    virtual bool ValidParams() const = 0;
    virtual void RestoreParams(const Vec3& params) = 0;
    // A fresh Bullet shape for the object's world scale.
    virtual std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const = 0;

private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    PhysicsWorld* world_ = nullptr;
    std::uint64_t id_ = 0;
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> standalone_;  // set unless part of a body
    Rigidbody* body_ = nullptr;                      // the body this collider is a shape of
    Rigidbody* owner_ = nullptr;  // attachedRigidbody(), refreshed when bodies join or leave
    int childIndex_ = 0;
    std::int32_t slot_ = -1;  // index in the world's standalone list
    // What Bullet currently holds, to notice edits and moves.
    Vec3 appliedCenter_{0.0f};
    Vec3 appliedParams_{0.0f};
    Vec3 appliedScale_{1.0f};
    bool appliedTrigger_ = false;
    std::uint64_t pushedStamp_ = 0;  // the object's transform stamp when its pose was last read
    Vec3 pushedPosition_{0.0f};
    Quat pushedRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    int pushedLayer_ = -1;
    bool badPoseLogged_ = false;
};

}  // namespace ps
