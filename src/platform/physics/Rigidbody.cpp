/*
 * Holds what a body should be and passes requests on, while PhysicsWorld makes and steps the
 * Bullet body. Enabling registers the component with the engine's world; disabling, destroying or
 * deleting it takes it out again. The setters for settings only store a field, numbers after a
 * check, whereas velocities and forces go straight to the Bullet body if there is one and
 * otherwise collect in velocity_ and angularVelocity_. Pose requests wait in movePosition_ and
 * moveRotation_.
 */
#include "platform/physics/Rigidbody.h"

#include <bullet/btBulletDynamicsCommon.h>

#include "platform/core/Log.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Engine.h"

namespace ps {

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass).AtLeast(0.0).AtMost(limits::kMass);
    t.Field("useGravity", &Rigidbody::useGravity);
    t.Field("isKinematic", &Rigidbody::isKinematic);
    t.Field("freezeRotation", &Rigidbody::freezeRotation);
    t.Field("drag", &Rigidbody::drag).AtLeast(0.0);
    t.Field("angularDrag", &Rigidbody::angularDrag).AtLeast(0.0);
}

// Defined here, like the destructor, because the header only forward-declares the Bullet types
// that its unique_ptr members must be able to delete.
Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    // world_ is still null if the component was never added, and then there is nothing to take
    // out.
    if (world_) world_->Remove(*this);
}

void Rigidbody::onEnabled() {
    PhysicsWorld::Of(engine()).Add(*this);
}

void Rigidbody::onDisabled() {
    if (world_) world_->Remove(*this);
}

void Rigidbody::onDestroyed() {
    if (world_) world_->Remove(*this);
}

void Rigidbody::SetMass(float m) {
    if (!bt::Finite(m) || m <= 0) {
        log::Error("'{}': Rigidbody mass must be finite and above 0, found {}; kept {}",
                   object().name(), m, mass);
        return;
    }
    mass = m;
}

void Rigidbody::SetUseGravity(bool on) {
    useGravity = on;
}
void Rigidbody::SetKinematic(bool on) {
    isKinematic = on;
}
void Rigidbody::SetFreezeRotation(bool on) {
    freezeRotation = on;
}

void Rigidbody::SetDrag(float d) {
    if (!bt::Finite(d) || d < 0) {
        log::Error("'{}': Rigidbody drag must be finite and not negative, found {}",
                   object().name(), d);
        return;
    }
    drag = d;
}

void Rigidbody::SetAngularDrag(float d) {
    if (!bt::Finite(d) || d < 0) {
        log::Error("'{}': Rigidbody angularDrag must be finite and not negative, found {}",
                   object().name(), d);
        return;
    }
    angularDrag = d;
}

Vec3 Rigidbody::velocity() const {
    return body_ ? bt::FromBt(body_->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
    if (!bt::Finite(v)) {
        log::Error("'{}': Rigidbody velocity must be finite; kept the previous one",
                   object().name());
        return;
    }
    velocity_ = v;
    // Goes by applied_, the mode the Bullet body has now, since isKinematic may have been edited
    // after that.
    if (body_ && !applied_.isKinematic) {
        body_->setLinearVelocity(bt::ToBt(v));
        // A sleeping body is not integrated, so without this the new velocity would have no
        // effect.
        body_->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    return body_ ? bt::FromBt(body_->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    if (!bt::Finite(w)) {
        log::Error("'{}': Rigidbody angular velocity must be finite; kept the previous one",
                   object().name());
        return;
    }
    angularVelocity_ = freezeRotation ? Vec3(0.0f) : w;
    if (body_ && !applied_.isKinematic) {
        body_->setAngularVelocity(bt::ToBt(angularVelocity_));
        body_->activate(true);
    }
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (!bt::Finite(force)) {
        log::Error("'{}': Rigidbody force must be finite; ignored", object().name());
        return;
    }
    if (isKinematic) return;
    if (!body_) {
        // Not simulated yet: instant changes still count, continuous ones have no step to act in.
        if (mode == ForceMode::VelocityChange) velocity_ += force;
        // With mass 2, an impulse of 6 N s adds 3 m/s.
        if (mode == ForceMode::Impulse) velocity_ += force / mass;
        return;
    }
    const btVector3 f = bt::ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            body_->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Bullet divides by the mass it holds, so that mass has to cancel out, not a newer
            // value in the field: 3 m/s^2 at applied mass 2 becomes 6 N.
            body_->applyCentralForce(f * applied_.mass);
            break;
        case ForceMode::Impulse:
            body_->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            body_->setLinearVelocity(body_->getLinearVelocity() + f);
            break;
    }
    body_->activate(true);
    // Impulse and VelocityChange show here at once; Force and Acceleration only add to Bullet's
    // force total, so the velocity stays as it was until the step.
    velocity_ = bt::FromBt(body_->getLinearVelocity());
}

Vec3 Rigidbody::position() const {
    return body_ ? pulledPosition_ : object().position();
}
Quat Rigidbody::rotation() const {
    return body_ ? pulledRotation_ : object().rotation();
}

void Rigidbody::MovePosition(const Vec3& p) {
    if (!bt::Finite(p)) {
        log::Error("'{}': Rigidbody MovePosition needs a finite position; ignored",
                   object().name());
        return;
    }
    // A second call before the request is used replaces the first; the rotation request is
    // separate and stays untouched.
    movePosition_ = p;
}

void Rigidbody::MoveRotation(const Quat& r) {
    // A length near zero has no direction to normalize; any other is scaled to unit length below,
    // so (0, 0, 0, 2) becomes (0, 0, 0, 1).
    if (!bt::Finite(r) || glm::length(glm::vec4(r.x, r.y, r.z, r.w)) < 1e-6f) {
        log::Error("'{}': Rigidbody MoveRotation needs a finite, non-zero rotation; ignored",
                   object().name());
        return;
    }
    moveRotation_ = glm::normalize(r);
}

}  // namespace ps
