/*
 * Mirrors the enabled colliders and rigid bodies of a scene in a Bullet world, steps it, and tells
 * components what started or stopped touching. A collider in the world is held in one of two
 * places: as a Bullet object of its own in standalone_, or as a member shape of a Rigidbody in
 * bodies_. A step pushes scene edits and poses into Bullet, simulates, writes moved bodies back,
 * compares the pairs touching now with those of the step before, and calls the hooks last, since a
 * hook may change the world. Queries run the same push first, so they see moves made since the
 * last step. Bullet holds raw pointers to shapes and objects owned here, so removal from Bullet
 * comes before release throughout.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include <bullet/BulletCollision/CollisionShapes/btEmptyShape.h>
#include <bullet/btBulletDynamicsCommon.h>

#include "platform/core/Log.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeOverlap.h"
#include "platform/scene/Engine.h"

namespace ps {

namespace {
constexpr int kColliderTag = 1;  // btCollisionObject user index: user pointer is a Collider
constexpr int kBodyTag = 2;      // user pointer is a Rigidbody
// Solid shapes closer than this count as touching (Bullet keeps points up to its breaking
// threshold of 0.02 m); trigger volumes need a real overlap.
constexpr float kContactSlop = 0.01f;

// The layer must be 0 to 31. Layer 31 lands on the sign bit and gives a negative int, which is
// fine because groups and masks are only ever combined with a bitwise and.
int Group(int layer) {
    return static_cast<int>(1u << layer);
}

// Bullet damps by v *= (1 - d)^dt; the component's drag means v *= 1 / (1 + drag dt) per step.
float BulletDamping(float drag, float dt) {
    // Written as negated comparisons so that NaN also ends up here and gives no damping. Example:
    // drag 1 at dt 0.02 gives 1 - 1.02^-50, about 0.63, and Bullet's (1 - 0.63)^0.02 per step is
    // then 1 / 1.02 again.
    if (!(drag > 0) || !(dt > 0)) return 0.0f;
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

// Bullet's pools of contact manifolds and collision algorithms, sized for an arena. Only solid
// pairs take one of each (trigger pairs take neither): the 4,000-prop, 64-fighter benchmark arena
// holds 65 at most. Past the pool Bullet takes memory from the heap. (Its default, 4,096 of each,
// is 4.4 MB per world; these are 1.1 MB.)
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

// A Rigidbody's object carries kBodyTag and so never counts as a trigger. Trigger colliders stay
// outside bodies and get the no-response flag in AddStandalone.
bool IsTriggerObject(const btCollisionObject& co) {
    return co.getUserIndex() == kColliderTag &&
           (co.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}
}  // namespace

// Layer bits first (cheap), then the pair rules of docs/physics.md.
struct PhysicsWorld::Filter : btOverlapFilterCallback {
    // Set by the PhysicsWorld constructor, before any object, and so any pair, exists.
    const PhysicsWorld* world = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Both sides must accept each other. Bullet asks this when it makes a pair and then keeps
        // the pair while the bounds overlap, so a changed layer or matrix takes hold only once the
        // object is inserted again (see Reinsert).
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        return world->PairAllowed(*static_cast<const btCollisionObject*>(p0->m_clientObject),
                                  *static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
};

// Pairs with a trigger need only a yes or no: they get a plain overlap test of their shapes and
// never a contact manifold (no penetration depth, no contact points). Solid pairs take Bullet's
// own path.
struct PhysicsWorld::Dispatcher : btCollisionDispatcher {
    PhysicsWorld* world = nullptr;
    explicit Dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
        setNearCallback(&NearCallback);
    }
    // Static because Bullet takes a plain function pointer. The world is reached by casting the
    // dispatcher back, which holds because this callback is installed only by the constructor
    // above.
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info) {
        const auto& a = *static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto& b = *static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (!IsTriggerObject(a) && !IsTriggerObject(b))
            return defaultNearCallback(pair, dispatcher, info);
        // needsCollision turns away pairs in which both sides are inactive. Triggers are kept
        // active (see AddStandalone), so a resting overlap is still found on every step.
        if (dispatcher.needsCollision(&a, &b))
            static_cast<Dispatcher&>(dispatcher).world->TestTriggerPair(a, b);
    }
};

// One touching pair. The ordered ids are its identity, which lets CollectContacts compare two
// sorted lists of touches from successive steps without looking at pointers.
struct PhysicsWorld::Touch {
    std::uint64_t lo = 0, hi = 0;  // collider ids, lo < hi
    Collider* a = nullptr;         // collider with id lo
    Collider* b = nullptr;         // collider with id hi
    bool trigger = false;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};  // from b toward a
    std::uint32_t found = 0;  // place in the step's collection: a pair found twice keeps its first
    // Looks at the ids alone: pair 2-9 comes before 3-4, and 3-4 before 3-7. Point, normal and
    // kind play no part.
    bool operator<(const Touch& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
    // By pair, then by when found: a total order, so that every C++ library sorts a step's
    // touches alike and a pair seen twice (as a trigger overlap and in a manifold, or in two
    // manifolds) keeps the same one of them everywhere.
    static bool FoundFirst(const Touch& x, const Touch& y) { return x < y || (!(y < x) && x.found < y.found); }
    bool SamePair(const Touch& o) const { return lo == o.lo && hi == o.hi; }
};

// One hook call to make for each side of a pair. The enumerator values serve as array indices when
// CollectContacts groups the reports, so their order is also the order of delivery.
struct PhysicsWorld::Report {
    enum Kind { Exit, Enter, Contact } kind = Enter;
    Collider* a = nullptr;  // nulled when the collider leaves the world before delivery
    Collider* b = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};  // from b toward a
    Vec3 velocityA{0.0f}, velocityB{0.0f};
};

// --- life ------------------------------------------------------------------------------------

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
    // The world is made the first time somebody asks for it, and the engine's system list owns it
    // from then on.
    if (auto* world = engine.GetSystem<PhysicsWorld>()) return *world;
    return engine.AddSystem<PhysicsWorld>(engine);
}

PhysicsWorld::PhysicsWorld(Engine& engine)
    : PhysicsWorld(engine,
                   PhysicsSettings::Load(engine.assetRoot() / "settings" / "physics.json")) {}

PhysicsWorld::PhysicsWorld(Engine& engine, const PhysicsSettings& settings)
    : engine_(engine),
      settings_(settings),
      config_(std::make_unique<btDefaultCollisionConfiguration>(PoolSizes())),
      dispatcher_(std::make_unique<Dispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get())),
      filter_(std::make_unique<Filter>()),
      emptyShape_(std::make_unique<btEmptyShape>()) {
    // The filter and the dispatcher call back into this object, so both are given it before
    // anything can be added to the Bullet world.
    filter_->world = this;
    static_cast<Dispatcher&>(*dispatcher_).world = this;
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    // Static shapes get their bounds refreshed when they are moved, not every step.
    world_->setForceUpdateAllAabbs(false);
    world_->setGravity(bt::ToBt(settings_.gravity));
    // The subscription captures this, so the destructor must end it. It makes sure that no pointer
    // to a freed object's components stays in the lists.
    freedToken_ = engine_.OnObjectFreed.Subscribe([this](SceneObject& o) { OnObjectFreed(o); });
}

// Colliders and bodies can outlive the world, so their links to it are cleared as well. A pointer
// left behind would make them act as if they were still in it.
PhysicsWorld::~PhysicsWorld() {
    engine_.OnObjectFreed.Unsubscribe(freedToken_);
    for (Rigidbody* rb : bodies_) {
        // The Bullet body goes first because it, or its compound, points at the member shapes that
        // are released just below.
        DestroyBody(*rb);
        for (Collider* c : rb->members_) {
            c->body_ = nullptr;
            c->world_ = nullptr;
            c->shape_.reset();
        }
        rb->members_.clear();
        rb->world_ = nullptr;
        rb->slot_ = -1;
    }
    for (Collider* c : standalone_) {
        world_->removeCollisionObject(c->standalone_.get());
        c->standalone_.reset();
        c->shape_.reset();
        c->world_ = nullptr;
        c->slot_ = -1;
    }
    // The Bullet world uses the dispatcher, broadphase, solver and configuration through raw
    // pointers, so it is destroyed explicitly while those still exist.
    world_.reset();
}

void PhysicsWorld::SetGravity(const Vec3& g) {
    // Refused as a whole: one non-finite axis leaves all three as they were, since it would
    // otherwise spread into the velocity and pose of the bodies it acts on.
    if (!bt::Finite(g)) {
        log::Error("physics: gravity must be finite; kept ({}, {}, {})", settings_.gravity.x,
                   settings_.gravity.y, settings_.gravity.z);
        return;
    }
    settings_.gravity = g;
    world_->setGravity(bt::ToBt(g));
    for (Rigidbody* rb : bodies_)
        if (rb->body_) rb->body_->activate(true);
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    // The layers are used as array indices and shift counts, so out-of-range values must stop
    // here.
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
        log::Error("physics: layers {} and {}: layers are 0-31", a, b);
        return;
    }
    settings_.SetLayersCollide(a, b, collide);
    // Each Bullet proxy carries a copy of its mask, and existing pairs were accepted under the old
    // matrix. Inserting everything again renews both.
    ReinsertAll();
}

// A collider in the world is either standalone or a member of one body, so the two counts never
// overlap.
std::size_t PhysicsWorld::colliderCount() const {
    std::size_t n = standalone_.size();
    for (const Rigidbody* rb : bodies_) n += rb->members_.size();
    return n;
}

// Trigger and solid pairs as of the last step, less those dropped since because one of their
// colliders left the world.
std::size_t PhysicsWorld::touchingPairs() const {
    return touching_.size();
}

// --- membership ------------------------------------------------------------------------------

void PhysicsWorld::Add(Collider& c) {
    // Does nothing for a collider that is already in a world, so a repeated enable cannot list it
    // twice.
    if (c.world_) return;
    if (!c.ValidParams() || !bt::Finite(c.center)) {
        log::Error(
            "'{}': collider left out of the physics world; fix its values and enable it again",
            c.object().name());
        return;
    }
    // An id is given once and kept when the collider leaves and comes back, so its place in the
    // order of reports and query results stays the same.
    if (c.id_ == 0) c.id_ = nextId_++;
    c.world_ = this;
    Rigidbody* owner = nullptr;
    // A trigger never becomes part of a body, even with a Rigidbody on the same object. With
    // several Rigidbodies in the world on one object, the last one listed takes the collider.
    if (!c.isTrigger)
        for (Rigidbody* rb : c.object().GetComponents<Rigidbody>())
            if (rb->world_ == this) owner = rb;
    if (owner) {
        owner->members_.push_back(&c);
        c.body_ = owner;
        c.owner_ = owner;
        // A new member changes shape, inertia and centre offset, so the whole Bullet body is made
        // again. BuildBody carries the velocities across.
        BuildBody(*owner);
    } else {
        AddStandalone(c);
    }
}

void PhysicsWorld::Remove(Collider& c) {
    if (c.world_ != this) return;
    // Comes first so that no kept touch or waiting report still points at the collider. It
    // therefore gets no exit report for what it was touching.
    Forget(c);
    if (Rigidbody* rb = c.body_) {
        std::erase(rb->members_, &c);
        c.body_ = nullptr;
        c.world_ = nullptr;
        // The rebuild lets go of the old Bullet body, which still refers to this collider's shape.
        // Only after that may the shape be released at the end of this method.
        BuildBody(*rb);
    } else {
        RemoveStandalone(c);
    }
    c.world_ = nullptr;
    c.shape_.reset();
}

void PhysicsWorld::Add(Rigidbody& rb) {
    if (rb.world_) return;
    rb.world_ = this;
    // slot_ is the body's index in bodies_, which makes removal possible without a search.
    rb.slot_ = static_cast<std::int32_t>(bodies_.size());
    bodies_.push_back(&rb);
    // Solid colliders that were in the world on their own before the body came now become its
    // shapes. Those already held by another body on the object stay there.
    for (Collider* c : rb.object().GetComponents<Collider>())
        if (c->world_ == this && !c->body_ && !c->isTrigger) {
            // Only the Bullet object goes. The collider keeps its world, its id and its recorded
            // touches, so a pair that goes on touching is not reported as new.
            RemoveStandalone(*c);
            rb.members_.push_back(c);
            c->body_ = &rb;
            c->owner_ = &rb;
        }
    // Before the body's proxy exists: the broadphase filter reads the owners as pairs are made.
    RefreshOwners(rb.object());
    BuildBody(rb);
}

void PhysicsWorld::Remove(Rigidbody& rb) {
    if (rb.world_ != this) return;
    // The velocities are kept in the component, and BuildBody gives them to the new Bullet body if
    // this one joins the world again.
    if (rb.body_) {
        rb.velocity_ = bt::FromBt(rb.body_->getLinearVelocity());
        rb.angularVelocity_ = bt::FromBt(rb.body_->getAngularVelocity());
    }
    DestroyBody(rb);
    // Fills the gap with the last body, so the order of bodies_ is not stable. If rb is itself the
    // last, the assignments change nothing, and slot_ is set to -1 only after it has been read.
    Rigidbody* last = bodies_.back();
    bodies_[static_cast<std::size_t>(rb.slot_)] = last;
    last->slot_ = rb.slot_;
    bodies_.pop_back();
    rb.slot_ = -1;
    rb.world_ = nullptr;
    // Its colliders stay in the world on their own.
    std::vector<Collider*> members = std::move(rb.members_);
    rb.members_.clear();
    for (Collider* c : members) {
        c->body_ = nullptr;
        AddStandalone(*c);
    }
    RefreshOwners(rb.object());
}

// Colliders on child objects belong to the nearest body above them; the broadphase filter reads
// this cache. When a body joins or leaves, only the colliders on its object and below it can
// change owner, so only that subtree is walked. An object on its way out is not walked (its
// children may be freed already); its subtree goes with it and leaves the world anyway.
void PhysicsWorld::RefreshOwners(SceneObject& top) {
    if (top.IsDestroyed()) return;
    // walk_ is a member used as a stack for a depth-first walk, so its memory is used again from
    // call to call.
    walk_.clear();
    walk_.push_back(&top);
    while (!walk_.empty()) {
        SceneObject& o = *walk_.back();
        walk_.pop_back();
        // Members of a body are passed over: their owner is that body and was set when they joined
        // it.
        for (const auto& component : o.components())
            if (auto* c = dynamic_cast<Collider*>(component.get());
                c && c->world_ == this && !c->body_)
                c->owner_ = c->attachedRigidbody();
        walk_.insert(walk_.end(), o.children().begin(), o.children().end());
    }
}

// Brings the collider's shape up to date with its fields and the given scale. The old shape is
// handed back so the caller can keep it alive until Bullet no longer points at it. The result is
// also null when a first shape was built, so callers that need to know must look at `changed`.
std::unique_ptr<btCollisionShape> PhysicsWorld::RefreshShape(Collider& c, const Vec3& scale,
                                                             bool& changed) {
    changed = false;
    auto same = [&c](const Vec3& s) {
        return c.shape_ && c.appliedParams_ == c.shapeParams() && c.appliedScale_ == s &&
               c.appliedCenter_ == c.center;
    };
    if (same(scale)) return nullptr;  // every step for nearly every collider
    // An edit that fails validation is undone from the values Bullet already holds. A first build
    // has nothing to go back to, so it relies on the check made in Add.
    if (c.shape_ && (!c.ValidParams() || !bt::Finite(c.center))) {
        c.RestoreParams(c.appliedParams_);
        c.center = c.appliedCenter_;
    }
    Vec3 s = scale;
    // A non-finite scale falls back to the last one applied, or to 1 for a first shape.
    if (!bt::Finite(s)) s = c.shape_ ? c.appliedScale_ : Vec3(1.0f);
    // Asked again because the two fallbacks above may have led back to what is already applied. A
    // refused radius edit, for instance, ends here with the old shape untouched.
    if (same(s)) return nullptr;
    changed = true;
    std::unique_ptr<btCollisionShape> old = std::move(c.shape_);
    c.shape_ = c.MakeShape(s);
    c.appliedParams_ = c.shapeParams();
    c.appliedScale_ = s;
    c.appliedCenter_ = c.center;
    return old;
}

void PhysicsWorld::AddStandalone(Collider& c) {
    SceneObject& o = c.object();
    bool changed = false;
    // The returned old shape can be dropped at once: the collider has no Bullet object at this
    // point, and any body that used the shape has been destroyed by the caller.
    RefreshShape(c, o.lossyScale(), changed);
    auto co = std::make_unique<btCollisionObject>();
    co->setCollisionShape(c.shape_.get());
    co->setUserPointer(&c);
    co->setUserIndex(kColliderTag);
    c.appliedTrigger_ = c.isTrigger;
    // Owner and trigger flag are set before addCollisionObject below, because PairAllowed reads
    // both as soon as Bullet makes pairs for the new proxy.
    c.owner_ = c.attachedRigidbody();
    if (c.isTrigger) {
        co->setCollisionFlags(co->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // A trigger must not fall asleep. If it did, its pair with a sleeping body would be
        // skipped, would be missing from the step's touches, and would be reported as an exit.
        co->setActivationState(DISABLE_DEACTIVATION);
    } else {
        // Asleep: Bullet then skips it unless something awake is near.
        co->setCollisionFlags(co->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        co->setActivationState(ISLAND_SLEEPING);
    }
    const Vec3 p = o.position();
    const Quat r = o.rotation();
    c.pushedStamp_ = o.transformStamp();
    // With a non-finite pose the collider is placed at the last good pose it had, or at the
    // initial one from the header.
    if (bt::Finite(p) && bt::Finite(r)) {
        c.pushedPosition_ = p;
        c.pushedRotation_ = r;
    }
    // The centre is scaled, then rotated, then moved. An unrotated object at (10, 0, 0) with scale
    // 2 and centre (0, 1, 0) puts its shape at (10, 2, 0).
    co->setWorldTransform(bt::Pose(
        c.pushedPosition_ + c.pushedRotation_ * (c.center * c.appliedScale_), c.pushedRotation_));
    c.pushedLayer_ = o.layer();
    world_->addCollisionObject(co.get(), Group(c.pushedLayer_),
                               static_cast<int>(settings_.collides[c.pushedLayer_]));
    c.standalone_ = std::move(co);
    c.slot_ = static_cast<std::int32_t>(standalone_.size());
    standalone_.push_back(&c);
}

// Takes the collider's own Bullet object away but leaves world_, shape_ and the recorded touches
// alone, so that Add(Rigidbody&) can use it for a mere change of place. The last entry moves into
// the freed slot.
void PhysicsWorld::RemoveStandalone(Collider& c) {
    if (!c.standalone_) return;
    world_->removeCollisionObject(c.standalone_.get());
    c.standalone_.reset();
    Collider* last = standalone_.back();
    standalone_[static_cast<std::size_t>(c.slot_)] = last;
    last->slot_ = c.slot_;
    standalone_.pop_back();
    c.slot_ = -1;
}

// Release runs from user to used: the world lets go of the body, the body goes, then the compound
// it pointed at. The member shapes belong to the colliders and stay.
void PhysicsWorld::DestroyBody(Rigidbody& rb) {
    if (rb.body_) world_->removeRigidBody(rb.body_.get());
    rb.body_.reset();
    rb.compound_.reset();
}

// (Re)makes the Bullet body from the component's settings and its object's solid colliders.
void PhysicsWorld::BuildBody(Rigidbody& rb) {
    // Read back before the old body goes, so that a rebuild in mid-flight does not stop the
    // object.
    if (rb.body_) {
        rb.velocity_ = bt::FromBt(rb.body_->getLinearVelocity());
        rb.angularVelocity_ = bt::FromBt(rb.body_->getAngularVelocity());
    }
    DestroyBody(rb);
    // A bad mass is replaced in the component itself, by the last applied mass if there was one,
    // otherwise by 1.
    if (!bt::Finite(rb.mass) || rb.mass <= 0) {
        log::Error("'{}': Rigidbody mass must be finite and above 0, found {}; using {}",
                   rb.object().name(), rb.mass, rb.applied_.mass > 0 ? rb.applied_.mass : 1.0f);
        rb.mass = rb.applied_.mass > 0 ? rb.applied_.mass : 1.0f;
    }
    if (!bt::Finite(rb.drag) || rb.drag < 0 || !bt::Finite(rb.angularDrag) || rb.angularDrag < 0) {
        log::Error(
            "'{}': Rigidbody drag and angularDrag must be finite and not negative; kept {} and {}",
            rb.object().name(), rb.applied_.drag, rb.applied_.angularDrag);
        if (!bt::Finite(rb.drag) || rb.drag < 0) rb.drag = rb.applied_.drag;
        if (!bt::Finite(rb.angularDrag) || rb.angularDrag < 0)
            rb.angularDrag = rb.applied_.angularDrag;
    }
    // Taken after the corrections above. PushBodies rebuilds whenever the wanted settings differ
    // from these, and a NaN left in them would differ on every step.
    rb.applied_ = rb.Wanted();

    SceneObject& o = rb.object();
    const Vec3 scale = o.lossyScale();
    for (Collider* c : rb.members_) {
        bool changed = false;
        RefreshShape(*c, scale, changed);  // the old shape belonged to the body just removed
    }
    // Bullet needs a shape even for a body without colliders. All such bodies share this one.
    btCollisionShape* shape = emptyShape_.get();
    rb.offset_ = Vec3(0.0f);
    if (rb.members_.size() == 1) {
        // A lone collider's shape is used directly, without a compound. Bullet then has the body's
        // origin, and so its centre of mass, at the shape's centre, and offset_ records how far
        // that is from the object's origin.
        Collider& c = *rb.members_[0];
        shape = c.shape_.get();
        rb.offset_ = c.center * c.appliedScale_;
        c.childIndex_ = 0;
    } else if (rb.members_.size() > 1) {
        // With several colliders the body's origin is the object's own, so offset_ stays zero and
        // each child carries its centre in its local transform. The child order equals the order
        // of members_, which Resolve depends on.
        rb.compound_ =
            std::make_unique<btCompoundShape>(true, static_cast<int>(rb.members_.size()));
        for (std::size_t i = 0; i < rb.members_.size(); ++i) {
            Collider& c = *rb.members_[i];
            btTransform local;
            local.setIdentity();
            local.setOrigin(bt::ToBt(c.center * c.appliedScale_));
            rb.compound_->addChildShape(local, c.shape_.get());
            c.childIndex_ = static_cast<int>(i);
        }
        shape = rb.compound_.get();
    }

    const bool kinematic = rb.applied_.isKinematic;
    // Zero mass is how Bullet marks a body that forces cannot move. The kinematic flag set further
    // down also lets it be moved by hand.
    const float mass = kinematic ? 0.0f : rb.applied_.mass;
    btVector3 inertia(0, 0, 0);
    if (mass > 0) {
        if (rb.members_.empty())
            inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a 0.5 m ball, near enough
        else
            shape->calculateLocalInertia(mass, inertia);
    }
    // Falls back to the last good pose, because a non-finite transform must not reach Bullet.
    Vec3 p = o.position();
    Quat r = o.rotation();
    if (!bt::Finite(p) || !bt::Finite(r)) {
        p = rb.pulledPosition_;
        r = rb.pulledRotation_;
    }
    // No motion state is given: PushBodies and PullBodies copy the poses themselves.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = bt::Pose(p + r * rb.offset_, r);
    rb.body_ = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *rb.body_;
    body.setUserPointer(&rb);
    body.setUserIndex(kBodyTag);
    if (kinematic) {
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setActivationState(DISABLE_DEACTIVATION);
    }
    // Must be set before addRigidBody, which hands the world's gravity to any dynamic body that
    // lacks this flag.
    if (!rb.applied_.useGravity) body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (rb.applied_.freezeRotation) body.setAngularFactor(0.0f);
    // The converted damping depends on the step length, so PhysicsStep sets it again whenever that
    // changes.
    body.setDamping(BulletDamping(rb.applied_.drag, lastDelta_),
                    BulletDamping(rb.applied_.angularDrag, lastDelta_));
    if (!kinematic) {
        body.setLinearVelocity(bt::ToBt(rb.velocity_));
        body.setAngularVelocity(rb.applied_.freezeRotation ? btVector3(0, 0, 0)
                                                           : bt::ToBt(rb.angularVelocity_));
    }
    // Recorded as already exchanged, so the next PushBodies does not take the starting pose for a
    // move made by game code.
    rb.pulledPosition_ = p;
    rb.pulledRotation_ = r;
    rb.pushedLayer_ = o.layer();
    world_->addRigidBody(&body, Group(rb.pushedLayer_),
                         static_cast<int>(settings_.collides[rb.pushedLayer_]));
}

// Removing an object drops its pairs, and adding it makes them anew through the filter with the
// new group and mask. Bodies need their own calls because Bullet also keeps them in a separate
// list. Velocity lives in the body object and survives.
void PhysicsWorld::Reinsert(btCollisionObject& co, int layer) {
    const int group = Group(layer);
    const int mask = static_cast<int>(settings_.collides[layer]);
    if (co.getUserIndex() == kBodyTag) {
        auto& body = static_cast<btRigidBody&>(co);
        world_->removeRigidBody(&body);
        world_->addRigidBody(&body, group, mask);
    } else {
        world_->removeCollisionObject(&co);
        world_->addCollisionObject(&co, group, mask);
    }
}

// Uses the layers last pushed. A layer edited since then is picked up by the next SyncTransforms.
void PhysicsWorld::ReinsertAll() {
    for (Collider* c : standalone_) Reinsert(*c->standalone_, c->pushedLayer_);
    for (Rigidbody* rb : bodies_) Reinsert(*rb->body_, rb->pushedLayer_);
}

void PhysicsWorld::OnObjectFreed(SceneObject& object) {
    // Matches are gathered first and removed afterwards, because Remove reorders or shrinks the
    // very lists being searched.
    scratch_.clear();
    for (Collider* c : standalone_)
        if (&c->object() == &object) scratch_.push_back(c);
    for (Rigidbody* rb : bodies_)
        for (Collider* c : rb->members_)
            if (&c->object() == &object) scratch_.push_back(c);
    const std::vector<Collider*> gone = scratch_;
    for (Collider* c : gone) Remove(*c);
    // Runs backwards because Remove moves the last entry into the freed slot, and going down that
    // entry has already been looked at.
    for (std::size_t i = bodies_.size(); i-- > 0;)
        if (&bodies_[i]->object() == &object) Remove(*bodies_[i]);
    // Removing a body turns its members into standalone colliders, so this list is searched once
    // more.
    for (std::size_t i = standalone_.size(); i-- > 0;)
        if (&standalone_[i]->object() == &object) Remove(*standalone_[i]);
}

// --- pair rules --------------------------------------------------------------------------------

bool PhysicsWorld::PairAllowed(const btCollisionObject& a, const btCollisionObject& b) const {
    struct Side {
        const SceneObject* object = nullptr;
        const Rigidbody* body = nullptr;
        bool trigger = false;
        bool dynamic = false;
    };
    // Describes either kind of object in the same terms. The trigger and kinematic states are the
    // applied ones that Bullet was built with, not fields that may have been edited since.
    auto side = [](const btCollisionObject& co) {
        Side s;
        if (co.getUserIndex() == kColliderTag) {
            const auto* c = static_cast<const Collider*>(co.getUserPointer());
            s.object = &c->object();
            s.body = c->owner_;
            s.trigger = c->appliedTrigger_;
        } else if (co.getUserIndex() == kBodyTag) {
            const auto* rb = static_cast<const Rigidbody*>(co.getUserPointer());
            s.object = &rb->object();
            s.body = rb;
            s.dynamic = !rb->applied_.isKinematic;
        }
        return s;
    };
    const Side sa = side(a), sb = side(b);
    // Objects with neither tag have no scene object and are refused. Shapes on one and the same
    // object never meet.
    if (!sa.object || !sb.object || sa.object == sb.object) return false;
    // Keeps a body apart from the colliders on its child objects, and those from one another. Two
    // sides without a body are not a match here.
    if (sa.body && sa.body == sb.body) return false;
    // A trigger pairs with anything, other triggers included. Two solids need at least one dynamic
    // body, so static against static, static against kinematic and kinematic against kinematic
    // make no pair.
    return sa.trigger || sb.trigger || sa.dynamic || sb.dynamic;
}

// Turns a Bullet object and a child index back into the collider. The index matters only for
// compounds. A body with a single shape gives its one member whatever the index, and a body
// without colliders gives null.
Collider* PhysicsWorld::Resolve(const btCollisionObject& co, int childIndex) const {
    if (co.getUserIndex() == kColliderTag) return static_cast<Collider*>(co.getUserPointer());
    if (co.getUserIndex() != kBodyTag) return nullptr;
    const auto* rb = static_cast<const Rigidbody*>(co.getUserPointer());
    if (rb->members_.empty()) return nullptr;
    if (rb->compound_ && childIndex >= 0 &&
        static_cast<std::size_t>(childIndex) < rb->members_.size())
        return rb->members_[static_cast<std::size_t>(childIndex)];
    return rb->members_[0];
}

// --- the step --------------------------------------------------------------------------------

void PhysicsWorld::PhysicsStep(Engine&, float fixedDelta) {
    // Rejects zero, negative, NaN and infinite steps before anything is changed.
    if (!(fixedDelta > 0) || !std::isfinite(fixedDelta)) return;
    if (fixedDelta != lastDelta_) {
        lastDelta_ = fixedDelta;
        for (Rigidbody* rb : bodies_)
            rb->body_->setDamping(BulletDamping(rb->applied_.drag, fixedDelta),
                                  BulletDamping(rb->applied_.angularDrag, fixedDelta));
    }
    // 1. Scene -> Bullet.
    SyncTransforms();
    // 2. One fixed step; trigger overlaps are recorded into current_ while it runs.
    current_.clear();
    // With 0 as the maximum of substeps, Bullet takes exactly one step of the given length, with
    // no accumulator and no interpolation.
    world_->stepSimulation(fixedDelta, 0);
    // 3. Bullet -> scene.
    PullBodies();
    // 4. What touches now, against what touched after the previous step.
    CollectContacts();
    // 5. The hooks, after everything is collected.
    DeliverReports();
}

void PhysicsWorld::SyncTransforms() {
    ++syncs_;
    PushStatics();
    PushBodies();
}

void PhysicsWorld::PushStatics() {
    // One pass; most colliders take only the first checks. Destroyed colliders leave and flipped
    // trigger flags rejoin after it.
    scratch_.clear();
    // Nothing in this loop adds to or removes from standalone_. That is left to the scratch_ list,
    // as it would upset the iteration.
    for (Collider* c : standalone_) {
        SceneObject& o = c->object();
        if (c->IsDestroyed() || o.IsDestroyed() || c->isTrigger != c->appliedTrigger_) {
            scratch_.push_back(c);
            continue;
        }
        // The pose is read only when the object's transform stamp moved on since the last push;
        // edited shape fields and layers are looked at every time.
        const std::uint64_t stamp = o.transformStamp();
        const bool posed = stamp != c->pushedStamp_;
        if (!posed && c->appliedCenter_ == c->center && c->appliedParams_ == c->shapeParams() &&
            o.layer() == c->pushedLayer_)
            continue;
        btCollisionObject& co = *c->standalone_;
        bool reshaped = false;
        // Holding the old shape until the end of this pass keeps it valid while Bullet is switched
        // over and its cached pairs are cleaned. An unchanged stamp means the scale is unchanged
        // too, so the applied one is passed.
        std::unique_ptr<btCollisionShape> old =
            RefreshShape(*c, posed ? o.lossyScale() : c->appliedScale_, reshaped);
        if (reshaped) {
            co.setCollisionShape(c->shape_.get());
            // Cached algorithms may depend on the old shape.
            broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(co.getBroadphaseHandle(),
                                                                        dispatcher_.get());
        }
        bool moved = false;
        if (posed) {
            c->pushedStamp_ = stamp;
            const Vec3 p = o.position();
            const Quat r = o.rotation();
            // The stamp may have moved for the scale alone, in which case the position and
            // rotation need no push.
            moved = p != c->pushedPosition_ || r != c->pushedRotation_;
            if (moved && (!bt::Finite(p) || !bt::Finite(r))) {
                // Logged once per bad spell: the flag is cleared when the next good move arrives.
                if (!c->badPoseLogged_)
                    log::Error("'{}': non-finite position or rotation kept out of physics",
                               o.name());
                c->badPoseLogged_ = true;
            } else if (moved) {
                c->pushedPosition_ = p;
                c->pushedRotation_ = r;
                c->badPoseLogged_ = false;
            }
        }
        if (moved || reshaped) {
            // Built from the last good pose, so a reshape still goes through while the object's
            // own pose is unusable.
            co.setWorldTransform(
                bt::Pose(c->pushedPosition_ + c->pushedRotation_ * (c->center * c->appliedScale_),
                         c->pushedRotation_));
            // Needed because the constructor turned off the refresh of all bounds on every step.
            // Without it the broadphase would go on finding the collider at its old place.
            world_->updateSingleAabb(&co);
        }
        if (o.layer() != c->pushedLayer_) {
            c->pushedLayer_ = o.layer();
            Reinsert(co, c->pushedLayer_);
        }
    }
    if (!scratch_.empty()) {
        const std::vector<Collider*> changed = scratch_;
        for (Collider* c : changed) {
            // Remove also forgets the current touches. A collider whose trigger flag was flipped
            // therefore gets no exit for them and starts afresh as its new kind.
            Remove(*c);
            if (!c->IsDestroyed() && !c->object().IsDestroyed()) Add(*c);
        }
    }
}

void PhysicsWorld::PushBodies() {
    // Destroyed bodies and colliders leave; edited settings or shapes rebuild the body.
    for (std::size_t i = bodies_.size(); i-- > 0;) {
        // Going down the list is needed because Remove puts the last body into the freed slot.
        Rigidbody& rb = *bodies_[i];
        if (rb.IsDestroyed() || rb.object().IsDestroyed()) {
            Remove(rb);
            continue;
        }
        scratch_.clear();
        // A member that became a trigger leaves the body here, and Add then gives it a Bullet
        // object of its own.
        for (Collider* c : rb.members_)
            if (c->IsDestroyed() || c->isTrigger) scratch_.push_back(c);
        if (!scratch_.empty()) {
            const std::vector<Collider*> changed = scratch_;
            for (Collider* c : changed) {
                Remove(*c);
                if (!c->IsDestroyed()) Add(*c);
            }
        }
        // Any difference from what was last applied, in settings, shape, scale or centre, means a
        // full rebuild. It happens at most once per body here, however many fields were edited.
        bool rebuild = rb.Wanted() != rb.applied_;
        const Vec3 scale = rb.object().lossyScale();
        for (const Collider* c : rb.members_)
            rebuild = rebuild || c->appliedParams_ != c->shapeParams() ||
                      c->appliedScale_ != scale || c->appliedCenter_ != c->center;
        if (rebuild) BuildBody(rb);
    }
    for (Rigidbody* rbp : bodies_) {
        Rigidbody& rb = *rbp;
        SceneObject& o = rb.object();
        btRigidBody& body = *rb.body_;
        bool teleport = false;
        // A requested move is written to the scene object first and then pushed like any other
        // change of pose. Each request is used once, even if its value proves unusable.
        if (rb.movePosition_) o.SetPosition(*rb.movePosition_), teleport = true;
        if (rb.moveRotation_) o.SetRotation(*rb.moveRotation_), teleport = true;
        rb.movePosition_.reset();
        rb.moveRotation_.reset();
        const Vec3 p = o.position();
        const Quat r = o.rotation();
        // The object's pose should still be what was last exchanged with Bullet, so a difference
        // means that something in the scene moved it.
        if (teleport || p != rb.pulledPosition_ || r != rb.pulledRotation_) {
            if (bt::Finite(p) && bt::Finite(r)) {
                const btTransform t = bt::Pose(p + r * rb.offset_, r);
                body.setWorldTransform(t);
                // A kinematic body keeps its old interpolation transform on purpose: Bullet works
                // out its velocity from the difference. Moved 0.1 m in a 0.02 s step, it pushes
                // others as if going 5 m/s.
                if (!rb.applied_.isKinematic) {
                    // Placed, not swept: no velocity comes from the jump.
                    body.setInterpolationWorldTransform(t);
                    body.activate(true);
                }
                world_->updateSingleAabb(&body);
                rb.pulledPosition_ = p;
                rb.pulledRotation_ = r;
                rb.badPoseLogged_ = false;
            } else if (!rb.badPoseLogged_) {
                log::Error("'{}': non-finite position or rotation kept out of physics", o.name());
                rb.badPoseLogged_ = true;
            }
        }
        if (o.layer() != rb.pushedLayer_) {
            rb.pushedLayer_ = o.layer();
            Reinsert(body, rb.pushedLayer_);
        }
        // Saved before the solver changes it, so that a contact reports the speed of the impact
        // and not what is left after the bounce.
        if (!rb.applied_.isKinematic) rb.preStepVelocity_ = bt::FromBt(body.getLinearVelocity());
    }
}

void PhysicsWorld::PullBodies() {
    for (Rigidbody* rbp : bodies_) {
        Rigidbody& rb = *rbp;
        btRigidBody& body = *rb.body_;
        if (rb.applied_.isKinematic) {
            // A kinematic body's velocity is worked out by Bullet during the step, so it can only
            // be read now. Its pose is not written back, as the scene is what drives it.
            rb.preStepVelocity_ = bt::FromBt(body.getLinearVelocity());
            continue;
        }
        // A sleeping body has not moved, so its object is left untouched.
        if (!body.isActive()) continue;
        const btTransform& t = body.getWorldTransform();
        SceneObject& o = rb.object();
        // With rotation frozen the object's own rotation is used, so it does not pick up rounding
        // from Bullet's matrix.
        const Quat r =
            rb.applied_.freezeRotation ? rb.pulledRotation_ : bt::FromBt(t.getRotation());
        // Undoes the offset added when the pose was pushed: an unrotated body at (3, 6, 0) with
        // offset (0, 1, 0) puts the object at (3, 5, 0).
        o.SetPosition(bt::FromBt(t.getOrigin()) - r * rb.offset_);
        if (!rb.applied_.freezeRotation) o.SetRotation(r);
        // Read back from the object instead of reusing the values just set. PushBodies compares
        // exactly, and any rounding inside the object would look like a move.
        rb.pulledPosition_ = o.position();
        rb.pulledRotation_ = o.rotation();
    }
}

namespace {
// Writes the pair in id order (normal from b toward a).
template <typename Touch>
Touch Ordered(Collider* ca, Collider* cb, bool trigger, const Vec3& point, const Vec3& normal,
              std::uint64_t idA, std::uint64_t idB) {
    Touch t;
    t.trigger = trigger;
    t.point = point;
    // With ids 7 and 3, cb becomes a, ca becomes b and the normal is turned round, so it still
    // points from b toward a.
    if (idA < idB) {
        t.lo = idA, t.hi = idB, t.a = ca, t.b = cb, t.normal = normal;
    } else {
        t.lo = idB, t.hi = idA, t.a = cb, t.b = ca, t.normal = -normal;
    }
    return t;
}
}  // namespace

// Called by the dispatcher during the step for a pair with a trigger: every convex part of one
// side (the members of a compound body) against every part of the other.
void PhysicsWorld::TestTriggerPair(const btCollisionObject& a, const btCollisionObject& b) {
    // Visits a plain shape once with index -1, and a compound once per child with the child's
    // world transform. The index is what Resolve needs to name the collider.
    auto eachPart = [](const btCollisionObject& co, auto&& visit) {
        const btCollisionShape& shape = *co.getCollisionShape();
        if (!shape.isCompound()) return visit(shape, co.getWorldTransform(), -1);
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        for (int i = 0; i < compound.getNumChildShapes(); ++i)
            visit(*compound.getChildShape(i),
                  co.getWorldTransform() * compound.getChildTransform(i), i);
    };
    eachPart(a, [&](const btCollisionShape& sa, const btTransform& ta, int ia) {
        eachPart(b, [&](const btCollisionShape& sb, const btTransform& tb, int ib) {
            if (!ShapesOverlap(sa, ta, sb, tb)) return;
            Collider* ca = Resolve(a, ia);
            Collider* cb = Resolve(b, ib);
            if (!ca || !cb || ca == cb) return;
            // Trigger hooks receive only the other collider, so the point and normal are left at
            // zero.
            current_.push_back(
                Ordered<Touch>(ca, cb, true, Vec3(0.0f), Vec3(0.0f), ca->id_, cb->id_));
            // Taken after the push, so it counts from 1 and grows through the step, across
            // triggers and manifolds alike.
            current_.back().found = static_cast<std::uint32_t>(current_.size());
        });
    });
}

// After the step: the solid contacts from the manifolds (only solid pairs have one), joined to
// the trigger overlaps found during the step.
void PhysicsWorld::CollectContacts() {
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold& m = *dispatcher_->getManifoldByIndexInternal(i);
        const int n = m.getNumContacts();
        // A manifold lasts as long as its pair, so it can be there without any contact point.
        if (n == 0) continue;
        const btCollisionObject& a = *m.getBody0();
        const btCollisionObject& b = *m.getBody1();
        // Starting at the slop makes one loop both filter and choose. Distances 0.015, 0.004 and
        // -0.002 select the last, the deepest, while a manifold holding only 0.015 selects none
        // and does not count as touching.
        float deepest = kContactSlop;
        int best = -1;
        for (int j = 0; j < n; ++j) {
            const float d = m.getContactPoint(j).getDistance();
            if (d <= deepest) deepest = d, best = j;
        }
        if (best < 0) continue;
        const btManifoldPoint& pt = m.getContactPoint(best);
        Collider* ca = Resolve(a, pt.m_index0);
        Collider* cb = Resolve(b, pt.m_index1);
        if (!ca || !cb || ca == cb) continue;
        // The point lies halfway between the two surfaces. Bullet's normal on B points toward A,
        // which is the direction that Ordered expects.
        current_.push_back(Ordered<Touch>(
            ca, cb, false, bt::FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f),
            bt::FromBt(pt.m_normalWorldOnB), ca->id_, cb->id_));
        current_.back().found = static_cast<std::uint32_t>(current_.size());
    }
    std::sort(current_.begin(), current_.end(), Touch::FoundFirst);
    // Sorting put equal pairs side by side with the first found in front, and that is the one
    // unique keeps.
    current_.erase(std::unique(current_.begin(), current_.end(),
                               [](const Touch& x, const Touch& y) { return x.SamePair(y); }),
                   current_.end());

    // Uses the cached owner, so a collider on a child object reports the velocity of the body
    // above it. Without a body the velocity is zero.
    auto velocity = [](const Collider& c) {
        return c.owner_ ? c.owner_->preStepVelocity_ : Vec3(0.0f);
    };
    reports_.clear();
    // Walks two lists sorted by pair. With 1-2 and 1-5 touching before, and 1-5 and 3-4 now, 1-2
    // has gone, 3-4 is new and 1-5 gives no report. touching_ is still sorted because it was the
    // previous step's current_ and Forget erases without reordering.
    std::size_t i = 0, j = 0;
    while (i < touching_.size() || j < current_.size()) {
        if (j == current_.size() || (i < touching_.size() && touching_[i] < current_[j])) {
            const Touch& gone = touching_[i++];
            // Only triggers report an end. Solid pairs separate silently.
            if (gone.trigger) reports_.push_back({Report::Exit, gone.a, gone.b});
        } else if (i == touching_.size() || current_[j] < touching_[i]) {
            const Touch& fresh = current_[j++];
            Report r{fresh.trigger ? Report::Enter : Report::Contact, fresh.a, fresh.b, fresh.point,
                     fresh.normal};
            if (!fresh.trigger) r.velocityA = velocity(*fresh.a), r.velocityB = velocity(*fresh.b);
            reports_.push_back(r);
        } else {
            ++i, ++j;
        }
    }
    // Exits, then enters, then contacts, each group in id order (into a kept second list, so
    // that no step allocates).
    std::size_t at[3] = {};
    // A counting sort by kind. Two exits, three enters and one contact give counts {2, 3, 1},
    // which the next line turns into the start positions {0, 2, 5}. It works from the back, as
    // each start needs the counts before it.
    for (const Report& r : reports_) ++at[r.kind];
    at[2] = at[0] + at[1], at[1] = at[0], at[0] = 0;
    grouped_.resize(reports_.size());
    // Each report goes to the next place of its kind, so the id order within a group is kept.
    for (const Report& r : reports_) grouped_[at[r.kind]++] = r;
    reports_.swap(grouped_);
    // This step's touches become the base for the next comparison. The old list stays in current_,
    // keeps its memory and is cleared before the next step.
    touching_.swap(current_);
}

// Reports are blanked, not erased, because DeliverReports may be in the middle of the list and
// counts by index.
void PhysicsWorld::Forget(const Collider& c) {
    std::erase_if(touching_, [&](const Touch& t) { return t.a == &c || t.b == &c; });
    for (Report& r : reports_)
        if (r.a == &c || r.b == &c) r.a = r.b = nullptr;
}

void PhysicsWorld::DeliverReports() {
    // A collider may leave the world in any hook; its pending reports are then cleared
    // (Forget), so each one is checked again before every call.
    auto live = [this](std::size_t k) {
        // Besides checking the report, this takes a destroyed collider out of the world, which
        // also blanks its remaining reports.
        Report& r = reports_[k];
        for (Collider* c : {r.a, r.b}) {
            if (!c) return false;
            if (c->IsDestroyed() || c->object().IsDestroyed()) {
                Remove(*c);
                return false;
            }
        }
        return true;
    };
    for (std::size_t k = 0; k < reports_.size(); ++k) {
        for (int side = 0; side < 2; ++side) {
            if (!live(k)) break;
            Collider* self = side == 0 ? reports_[k].a : reports_[k].b;
            SceneObject& object = self->object();
            // The size is read again on each turn because a hook may add or remove components on
            // this object.
            for (std::size_t n = 0; n < object.components().size(); ++n) {
                if (!live(k)) break;
                // Fetched anew for each component, after the check, since the hook before may have
                // blanked the report.
                const Report& r = reports_[k];
                Collider& other = side == 0 ? *r.b : *r.a;
                Component& target = *object.components()[n];
                if (!target.IsActiveAndEnabled() || target.IsDestroyed()) continue;
                switch (r.kind) {
                    case Report::Exit:
                        target.onTriggerExited(other);
                        break;
                    case Report::Enter:
                        target.onTriggerEntered(other);
                        break;
                    case Report::Contact: {
                        Collision collision;
                        collision.collider = self;
                        collision.other = &other;
                        collision.otherRigidbody = other.attachedRigidbody();
                        collision.point = r.point;
                        // Both receivers see the contact from their own side. With A moving at (3,
                        // 0, 0) and B at (-1, 0, 0), A is given (4, 0, 0) and B (-4, 0, 0), and
                        // the normal turns round in the same way.
                        collision.normal = side == 0 ? r.normal : -r.normal;
                        collision.relativeVelocity =
                            side == 0 ? r.velocityA - r.velocityB : r.velocityB - r.velocityA;
                        target.onCollided(collision);
                        break;
                    }
                }
            }
        }
    }
    reports_.clear();
}

// --- queries ---------------------------------------------------------------------------------

namespace {
// The group holds the object's layer bit, so the query mask is matched against the layer itself.
// The layer collision matrix plays no part in queries.
bool QueryAccepts(const btBroadphaseProxy& proxy, LayerMask mask, bool includeTriggers) {
    const auto* co = static_cast<const btCollisionObject*>(proxy.m_clientObject);
    if (co->getUserIndex() != kColliderTag && co->getUserIndex() != kBodyTag) return false;
    if (!(static_cast<std::uint32_t>(proxy.m_collisionFilterGroup) & mask.bits)) return false;
    return includeTriggers || !IsTriggerObject(*co);
}
}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& centre, float radius, LayerMask mask,
                                                   bool includeTriggers) {
    std::vector<Collider*> found;
    if (!bt::Finite(centre) || !bt::Finite(radius) || radius < 0) {
        log::Error("physics: OverlapSphere needs a finite centre and radius >= 0");
        return found;
    }
    // Brings in scene changes made since the last step. This is the full push, so it may also
    // rebuild bodies and carry out pending moves.
    SyncTransforms();
    // A radius of 0 is allowed and acts as a point, using a tiny sphere so that Bullet has a real
    // shape to test.
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(bt::Pose(centre, Quat(1, 0, 0, 0)));

    struct Callback : btCollisionWorld::ContactResultCallback {
        const PhysicsWorld* world;
        const btCollisionObject* probe;
        LayerMask mask;
        bool includeTriggers;
        std::vector<Collider*>* out;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return QueryAccepts(*proxy, mask, includeTriggers);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            // Bullet also hands over points where the shapes are merely close, with a positive
            // distance. Only touching or overlapping ones count.
            if (cp.getDistance() > 0) return 0;
            // Bullet may put the probe on either side, so the other one is picked by comparison.
            const btCollisionObjectWrapper* other = w0->getCollisionObject() == probe ? w1 : w0;
            if (Collider* c = world->Resolve(*other->getCollisionObject(), other->m_index))
                if (!c->IsDestroyed()) out->push_back(c);
            return 0;
        }
    } callback;
    callback.world = this;
    callback.probe = &probe;
    callback.mask = mask;
    callback.includeTriggers = includeTriggers;
    callback.out = &found;
    world_->contactTest(&probe, callback);
    // A collider is added once per contact point. Sorting by id brings the repeats together for
    // unique and gives the result a steady order.
    std::sort(found.begin(), found.end(),
              [](const Collider* x, const Collider* y) { return x->id() < y->id(); });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction,
                                                float maxDistance, LayerMask mask,
                                                bool includeTriggers) {
    const float length = glm::length(direction);
    // The negated comparison also rejects a NaN length. An infinite maxDistance is accepted and
    // cut down below.
    if (!bt::Finite(origin) || !bt::Finite(direction) || !(length > 1e-6f) ||
        std::isnan(maxDistance) || maxDistance < 0) {
        log::Error(
            "physics: Raycast needs a finite origin, a non-zero direction and a distance >= 0");
        return std::nullopt;
    }
    SyncTransforms();
    // The cap keeps the end point finite when the caller asks for an unlimited ray.
    const float distance = std::min(maxDistance, 1e6f);
    const btVector3 from = bt::ToBt(origin);
    const btVector3 to = bt::ToBt(origin + direction / length * distance);

    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        LayerMask mask;
        bool includeTriggers = false;
        int child = -1;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return QueryAccepts(*proxy, mask, includeTriggers);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            // For a compound Bullet passes the child's index in this field, and for a plain shape
            // it passes no info. Farther hits are not handed over once a closer one is known, so
            // the last value kept belongs to the closest hit.
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
    } callback(from, to);
    callback.mask = mask;
    callback.includeTriggers = includeTriggers;
    world_->rayTest(from, to, callback);
    if (!callback.hasHit()) return std::nullopt;
    RaycastHit hit;
    hit.collider = Resolve(*callback.m_collisionObject, callback.child);
    if (!hit.collider) return std::nullopt;
    hit.point = bt::FromBt(callback.m_hitPointWorld);
    hit.normal = glm::normalize(bt::FromBt(callback.m_hitNormalWorld));
    // The fraction is relative to the capped length, not to maxDistance: 0.25 along a 40 m ray is
    // 10 m.
    hit.distance = callback.m_closestHitFraction * distance;
    return hit;
}

}  // namespace ps
