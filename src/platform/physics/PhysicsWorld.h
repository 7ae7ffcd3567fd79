// PhysicsWorld: the engine's Bullet world (single precision), a FrameSystem created on first use
// by PhysicsWorld::Of(engine). Each fixed step (frame phase 4, after every onPhysicsTick) it
//   1. pushes the scene pose of every collider without a dynamic body (static solids, triggers,
//      kinematic bodies) whose transform changed, and of teleported dynamic bodies, into Bullet,
//   2. steps Bullet exactly once by the fixed delta (pairs with a trigger get a plain overlap test
//      of their shapes, no contact manifold),
//   3. writes the dynamic bodies' poses back to their objects,
//   4. collects trigger enter / exit and solid contact starts, sorted by collider ids,
//   5. only then calls onTriggerExited / onTriggerEntered / onCollided on the components of both
//      objects of each pair (exits first, then enters, then contacts).
// Rules for what reports and when: docs/physics.md. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/scene/FrameSystem.h"
#include "platform/scene/SceneObject.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionObject;
class btEmptyShape;
class btCollisionShape;

namespace ps {

class Collider;
class Rigidbody;

class PhysicsWorld : public FrameSystem {
public:
    // The engine's physics world; made (settings read from assets/settings/physics.json) and
    // added to the engine's systems on first use.
    static PhysicsWorld& Of(Engine& engine);

    explicit PhysicsWorld(Engine& engine);
    PhysicsWorld(Engine& engine, const PhysicsSettings& settings);
    ~PhysicsWorld() override;

    void PhysicsStep(Engine& engine, float fixedDelta) override;

    Vec3 gravity() const { return settings_.gravity; }
    void SetGravity(const Vec3& g);  // non-finite values are refused with a logged error
    bool LayersCollide(int a, int b) const { return settings_.LayersCollide(a, b); }
    // Pairs that stop colliding are dropped at once (an exit is reported at the next step).
    void SetLayersCollide(int a, int b, bool collide);
    const PhysicsSettings& settings() const { return settings_; }

    // Colliders in the world whose shape overlaps the sphere and whose object's layer is in
    // `mask`, sorted by id. Uses the poses as they are now.
    std::vector<Collider*> OverlapSphere(const Vec3& centre, float radius, LayerMask mask,
                                         bool includeTriggers = true);
    // The nearest hit along the ray within maxDistance [m]; direction need not be unit length.
    std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                      LayerMask mask, bool includeTriggers = false);

    // Brings Bullet up to date with the scene (step phase 1 alone); queries call it.
    void SyncTransforms();
    // SyncTransforms calls so far: a recording notes the ones made between frames.
    std::uint64_t syncCount() const { return syncs_; }

    std::size_t colliderCount() const;
    std::size_t bodyCount() const { return bodies_.size(); }
    // Collider pairs that overlap (a trigger involved) or touch (two solids) after the last step.
    std::size_t touchingPairs() const;
    btDiscreteDynamicsWorld& bullet() { return *world_; }

private:
    friend class Collider;
    friend class Rigidbody;
    struct Filter;
    struct Dispatcher;
    struct Touch;
    struct Report;

    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(Rigidbody& rb);
    void Remove(Rigidbody& rb);
    void AddStandalone(Collider& c);
    void RemoveStandalone(Collider& c);
    void BuildBody(Rigidbody& rb);
    void DestroyBody(Rigidbody& rb);
    std::unique_ptr<btCollisionShape> RefreshShape(Collider& c, const Vec3& scale, bool& changed);
    void ReinsertAll();
    void RefreshOwners(SceneObject& top);
    void Reinsert(btCollisionObject& co, int layer);

    void PushStatics();
    void PushBodies();
    void PullBodies();
    void TestTriggerPair(const btCollisionObject& a, const btCollisionObject& b);
    void CollectContacts();
    void DeliverReports();
    void Forget(const Collider& c);

    bool PairAllowed(const btCollisionObject& a, const btCollisionObject& b) const;
    Collider* Resolve(const btCollisionObject& co, int childIndex) const;
    void OnObjectFreed(SceneObject& object);

    Engine& engine_;
    PhysicsSettings settings_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<Filter> filter_;
    std::unique_ptr<btEmptyShape> emptyShape_;

    std::vector<Collider*> standalone_;
    std::vector<Rigidbody*> bodies_;
    std::uint64_t nextId_ = 1;
    float lastDelta_ = 0.02f;

    std::vector<Touch> touching_;  // pairs touching after the last step, sorted
    std::vector<Touch> current_;   // the step being collected (trigger pairs during the step)
    std::vector<Report> reports_;  // the step's reports, pending delivery
    std::vector<Report> grouped_;  // scratch for ordering them
    std::vector<Collider*> scratch_;
    std::uint64_t syncs_ = 0;
    std::vector<SceneObject*> walk_;
    EventToken freedToken_ = 0;
};

}  // namespace ps
