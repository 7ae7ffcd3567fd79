/*
 * Ties a collider's presence in the physics world to its component callbacks and answers questions
 * about its placement. A non-null world_ marks membership, and each exit path, the destructor
 * included, tests it before removing. Placement is read from the collider's own Bullet object or,
 * failing that, from the body it is a shape of.
 */
#include "platform/physics/Collider.h"

#include <bullet/BulletDynamics/Dynamics/btRigidBody.h>
#include <bullet/btBulletCollisionCommon.h>

#include "platform/core/Log.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"

namespace ps {

Collider::Collider() = default;

Collider::~Collider() {
    if (world_) world_->Remove(*this);
}

void Collider::SetCenter(const Vec3& c) {
    if (!bt::Finite(c)) {
        log::Error("'{}': collider centre must be finite; kept the previous one", object().name());
        return;
    }
    center = c;
}

void Collider::SetTrigger(bool trigger) {
    if (trigger == isTrigger) return;
    isTrigger = trigger;
    if (world_) {
        // The reference is taken first because world_ is null outside the world, and Add still
        // needs the world after Remove.
        PhysicsWorld& world = *world_;
        world.Remove(*this);
        world.Add(*this);
    }
}

Vec3 Collider::worldCenter() const {
    return object().TransformPoint(center);
}

Bounds Collider::bounds() const {
    const btCollisionObject* co = standalone_.get();
    if (!co && body_) co = body_->body_.get();
    if (!co || !shape_) {
        // With nothing placed in Bullet, the result is a box of zero size at the transformed
        // centre.
        const Vec3 p = worldCenter();
        return {p, p};
    }
    btTransform t = co->getWorldTransform();
    if (body_ && body_->compound_) {
        // The body's transform places the whole compound; the child's transform on top of it
        // reaches this shape.
        t = t * body_->compound_->getChildTransform(childIndex_);
    }
    btVector3 lo, hi;
    shape_->getAabb(t, lo, hi);
    return {bt::FromBt(lo), bt::FromBt(hi)};
}

Rigidbody* Collider::attachedRigidbody() const {
    // Bodies that are not in the world are passed over, so the search can go on to a farther
    // ancestor.
    for (const SceneObject* o = &object(); o; o = o->parent())
        for (Rigidbody* rb : o->GetComponents<Rigidbody>())
            if (rb->inWorld()) return rb;
    return nullptr;
}

void Collider::onEnabled() {
    PhysicsWorld::Of(engine()).Add(*this);
}

void Collider::onDisabled() {
    if (world_) world_->Remove(*this);
}

void Collider::onDestroyed() {
    if (world_) world_->Remove(*this);
}

}  // namespace ps
