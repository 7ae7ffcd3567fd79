// Rigidbody: puts its object under physics control. Dynamic bodies are moved by Bullet and their
// pose is written back to the object after every step; kinematic bodies follow the object (or
// MovePosition / MoveRotation) and push dynamic bodies aside. The solid colliders on the same
// object are its shape (a compound when there are several); colliders on child objects stay
// separate and follow the object. The body exists while the component is enabled and its object
// active. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

class btRigidBody;
class btCollisionShape;
class btCompoundShape;

namespace ps {

class Collider;
class PhysicsWorld;

enum class ForceMode {
    Force,           // continuous force [N], applied over the next step, scaled by 1/mass
    Acceleration,    // continuous acceleration [m/s^2], applied over the next step, ignores mass
    Impulse,         // instant impulse [N s], scaled by 1/mass
    VelocityChange,  // instant velocity change [m/s], ignores mass
};

template <>
struct EnumNames<ForceMode> {
    static constexpr std::array<std::pair<ForceMode, const char*>, 4> values{{
        {ForceMode::Force, "Force"},
        {ForceMode::Acceleration, "Acceleration"},
        {ForceMode::Impulse, "Impulse"},
        {ForceMode::VelocityChange, "VelocityChange"},
    }};
};

class Rigidbody : public Component {
public:
    float mass = 1.0f;  // [kg; > 0]
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;  // physics never rotates the body; the object's rotation rules
    float drag = 0.0f;            // linear damping [1/s; >= 0]: v *= 1 / (1 + drag dt) per step
    float angularDrag = 0.05f;    // angular damping [1/s; >= 0], same law

    Rigidbody();
    ~Rigidbody() override;

    // Setters refuse non-finite (and out-of-range) values with a logged error.
    void SetMass(float m);
    void SetUseGravity(bool on);
    void SetKinematic(bool on);
    void SetFreezeRotation(bool on);
    void SetDrag(float d);
    void SetAngularDrag(float d);

    // Linear [m/s] and angular [rad/s] velocity in world space. Setting wakes the body; on a
    // kinematic body it is ignored (its motion comes from the object).
    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& w);
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);

    // The body's pose as of the last step (the object's pose when not simulated).
    Vec3 position() const;
    Quat rotation() const;
    // Moves the body to the pose at the next step: kinematic bodies sweep there (touching
    // bodies are pushed), dynamic ones are placed there.
    void MovePosition(const Vec3& p);
    void MoveRotation(const Quat& r);

    bool inWorld() const { return world_ != nullptr; }
    const std::vector<Collider*>& colliders() const { return members_; }

    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

    static void Reflect(TypeBuilder<Rigidbody>& t);

private:
    friend class PhysicsWorld;
    friend class Collider;

    // The settings Bullet holds, to notice direct edits of the fields.
    struct Applied {
        float mass = 0, drag = 0, angularDrag = 0;
        bool useGravity = false, isKinematic = false, freezeRotation = false;
        bool operator==(const Applied&) const = default;
    };
    Applied Wanted() const {
        return {mass, drag, angularDrag, useGravity, isKinematic, freezeRotation};
    }

    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btRigidBody> body_;
    std::unique_ptr<btCompoundShape> compound_;
    std::vector<Collider*> members_;
    Applied applied_;
    std::int32_t slot_ = -1;
    int pushedLayer_ = -1;
    bool badPoseLogged_ = false;
    Vec3 offset_{0.0f};  // body origin in object space (the single member's centre, scaled)
    Vec3 pulledPosition_{0.0f};
    Quat pulledRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 preStepVelocity_{0.0f};
    std::optional<Vec3> movePosition_;
    std::optional<Quat> moveRotation_;
    // Kept while there is no Bullet body (set before the object is active).
    Vec3 velocity_{0.0f};
    Vec3 angularVelocity_{0.0f};
};

}  // namespace ps
