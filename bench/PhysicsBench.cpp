// Physics step figures: one fixed step of a fighting arena (80 static prop boxes on a ground,
// 6 fighters with a capsule body, a weapon trigger and a tornado trigger each, one loose dynamic
// box) through the engine's PhysicsWorld, and the same scene built and stepped with raw Bullet
// calls. Goals: <= 60 us per step; ours <= 1.2x raw.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <bullet/btBulletDynamicsCommon.h>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Layers.h"

using namespace ps;

namespace {

constexpr int kProps = 80;
constexpr int kFighters = 6;
constexpr float kDt = 0.02f;

Vec3 PropPosition(int i) {
    return {-18.0f + 4.0f * (i % 10), 0.5f, -14.0f + 4.0f * (i / 10)};
}
Vec3 FighterStart(int i) {
    return {-10.0f + 4.0f * i, 0.0f, 1.0f};
}
// Fighters run in 3 m circles, each with its own phase.
Vec3 FighterVelocity(int i, int step) {
    const float a = step * kDt + i;
    return {-3.0f * std::sin(a), 0.0f, 3.0f * std::cos(a)};
}

// The arena through the engine: components on scene objects, stepped by PhysicsWorld.
struct EngineArena {
    Engine engine;
    PhysicsWorld* world = nullptr;
    std::vector<Rigidbody*> fighters;
    int step = 0;

    EngineArena() {
        SceneObject& ground = engine.CreateObject("Ground");
        ground.SetPosition({0, -0.5f, 0});
        ground.SetLayer(*Layers::NameToLayer("Ground"));
        ground.AddComponent<BoxCollider>().size = {60, 1, 60};
        for (int i = 0; i < kProps; ++i) {
            SceneObject& prop = engine.CreateObject("Prop");
            prop.SetPosition(PropPosition(i));
            prop.SetLayer(*Layers::NameToLayer("Prop"));
            prop.AddComponent<BoxCollider>();
        }
        for (int i = 0; i < kFighters; ++i) {
            SceneObject& f = engine.CreateObject("Fighter");
            f.SetPosition(FighterStart(i));
            f.SetLayer(*Layers::NameToLayer(i == 0 ? "Player" : "Enemy"));
            auto& body = f.AddComponent<CapsuleCollider>();
            body.radius = 0.4f;
            body.height = 1.8f;
            body.center = {0, 0.9f, 0};
            auto& rb = f.AddComponent<Rigidbody>();
            rb.mass = 70;
            rb.freezeRotation = true;
            fighters.push_back(&rb);
            SceneObject& weapon = engine.CreateObject("Weapon", &f);
            weapon.SetLocalPosition({0, 1, 1});
            weapon.SetLayer(*Layers::NameToLayer("Weapon"));
            auto& blade = weapon.AddComponent<BoxCollider>();
            blade.isTrigger = true;
            blade.size = {1, 1, 1.5f};
            SceneObject& tornado = engine.CreateObject("Tornado", &f);
            tornado.SetLocalPosition({0, 1, 0});
            tornado.SetLayer(*Layers::NameToLayer("Weapon"));
            auto& spin = tornado.AddComponent<SphereCollider>();
            spin.isTrigger = true;
            spin.radius = 2.5f;
        }
        SceneObject& crate = engine.CreateObject("Crate");
        crate.SetPosition({0, 3, -3});
        crate.AddComponent<BoxCollider>();
        crate.AddComponent<Rigidbody>().mass = 5;
        world = &PhysicsWorld::Of(engine);
        for (int i = 0; i < 50; ++i) Step();  // settle on the ground
    }
    void Step() {
        for (int i = 0; i < kFighters; ++i) {
            const Vec3 v = FighterVelocity(i, step);
            fighters[i]->SetVelocity({v.x, fighters[i]->velocity().y, v.z});
        }
        world->PhysicsStep(engine, kDt);
        ++step;
    }
};

// The same arena with Bullet alone: what a hand-written integration would do each step
// (drive fighters, move their triggers along, step, scan the manifolds for overlaps).
// Layer bits as Bullet does them, and no pairs inside one fighter (its capsule and triggers
// share a user index).
struct RawFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const int a = static_cast<btCollisionObject*>(p0->m_clientObject)->getUserIndex();
        const int b = static_cast<btCollisionObject*>(p1->m_clientObject)->getUserIndex();
        return a <= 0 || a != b;
    }
};

struct RawArena {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(30, 0.5f, 30)};
    btBoxShape propShape{btVector3(0.5f, 0.5f, 0.5f)};
    btCapsuleShape fighterShape{0.4f, 1.0f};
    btBoxShape weaponShape{btVector3(0.5f, 0.5f, 0.75f)};
    btSphereShape tornadoShape{2.5f};
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;          // fighters, then the crate
    std::vector<std::unique_ptr<btCollisionObject>> triggers;  // weapon, tornado per fighter
    int step = 0;
    std::size_t overlaps = 0;

    RawFilter filter;

    RawArena() {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        world.setForceUpdateAllAabbs(false);
        world.setGravity(btVector3(0, -9.81f, 0));
        auto addStatic = [&](btCollisionShape& shape, const btVector3& at) {
            auto co = std::make_unique<btCollisionObject>();
            co->setCollisionShape(&shape);
            co->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
            co->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            co->setActivationState(ISLAND_SLEEPING);  // the same tuning PhysicsWorld uses
            world.addCollisionObject(
                co.get(), btBroadphaseProxy::StaticFilter,
                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            statics.push_back(std::move(co));
        };
        addStatic(groundShape, btVector3(0, -0.5f, 0));
        for (int i = 0; i < kProps; ++i) {
            const Vec3 p = PropPosition(i);
            addStatic(propShape, btVector3(p.x, p.y, p.z));
        }
        auto addBody = [&](btCollisionShape& shape, float mass, const btVector3& at) {
            btVector3 inertia;
            shape.calculateLocalInertia(mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
            auto body = std::make_unique<btRigidBody>(info);
            world.addRigidBody(body.get());
            bodies.push_back(std::move(body));
        };
        for (int i = 0; i < kFighters; ++i) {
            const Vec3 p = FighterStart(i);
            addBody(fighterShape, 70, btVector3(p.x, p.y + 0.9f, p.z));
            bodies.back()->setAngularFactor(0);
            bodies.back()->setUserIndex(i + 1);
            for (btCollisionShape* shape : {static_cast<btCollisionShape*>(&weaponShape),
                                            static_cast<btCollisionShape*>(&tornadoShape)}) {
                auto co = std::make_unique<btCollisionObject>();
                co->setCollisionShape(shape);
                co->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
                // Weapons must find static props too, and never their own fighter.
                co->setUserIndex(i + 1);
                world.addCollisionObject(co.get(), btBroadphaseProxy::DefaultFilter,
                                         btBroadphaseProxy::AllFilter);
                triggers.push_back(std::move(co));
            }
        }
        addBody(propShape, 5, btVector3(0, 3, -3));
        for (int i = 0; i < 50; ++i) Step();
    }
    ~RawArena() {
        for (auto& co : triggers) world.removeCollisionObject(co.get());
        for (auto& body : bodies) world.removeRigidBody(body.get());
        for (auto& co : statics) world.removeCollisionObject(co.get());
    }
    void Step() {
        for (int i = 0; i < kFighters; ++i) {
            btRigidBody& f = *bodies[i];
            const Vec3 v = FighterVelocity(i, step);
            f.setLinearVelocity(btVector3(v.x, f.getLinearVelocity().y(), v.z));
            f.activate(true);
            const btVector3 c = f.getWorldTransform().getOrigin();  // capsule centre, 0.9 up
            triggers[2 * i]->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), c + btVector3(0, 0.1f, 1)));
            triggers[2 * i + 1]->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), c + btVector3(0, 0.1f, 0)));
        }
        world.stepSimulation(kDt, 0);
        overlaps = 0;
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
            const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
            for (int j = 0; j < manifold.getNumContacts(); ++j)
                if (manifold.getContactPoint(j).getDistance() <= 0) {
                    ++overlaps;
                    break;
                }
        }
        ++step;
    }
};

void PhysicsArenaStep(benchmark::State& state) {
    EngineArena arena;
    for (auto _ : state) arena.Step();
    state.counters["manifolds"] = arena.world->bullet().getDispatcher()->getNumManifolds();
    state.counters["pairs"] = arena.world->bullet().getPairCache()->getNumOverlappingPairs();
    state.counters["goal_us"] = 60;
    state.SetLabel("one fixed step through PhysicsWorld; goal <= 60 us");
}
BENCHMARK(PhysicsArenaStep)->Unit(benchmark::kMicrosecond);

void RawBulletArenaStep(benchmark::State& state) {
    RawArena arena;
    for (auto _ : state) arena.Step();
    state.counters["manifolds"] = arena.dispatcher.getNumManifolds();
    state.counters["pairs"] = arena.world.getPairCache()->getNumOverlappingPairs();
    state.SetLabel("the same arena with raw Bullet calls (reference)");
}
BENCHMARK(RawBulletArenaStep)->Unit(benchmark::kMicrosecond);

// Both arenas stepped alternately in one loop, so machine noise hits them alike.
void PhysicsVersusRawBullet(benchmark::State& state) {
    EngineArena ours;
    RawArena raw;
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, rawTime{};
    std::int64_t steps = 0;
    double oursPairs = 0, rawPairs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours.Step();
        const auto t1 = Clock::now();
        raw.Step();
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        rawTime += t2 - t1;
        oursPairs += ours.world->bullet().getPairCache()->getNumOverlappingPairs();
        rawPairs += raw.world.getPairCache()->getNumOverlappingPairs();
        ++steps;
    }
    const double oursUs = std::chrono::duration<double, std::micro>(oursTime).count() / steps;
    const double rawUs = std::chrono::duration<double, std::micro>(rawTime).count() / steps;
    state.counters["ours_us"] = oursUs;
    state.counters["raw_us"] = rawUs;
    state.counters["ratio"] = oursUs / rawUs;
    state.counters["ours_pairs"] = oursPairs / steps;
    state.counters["raw_pairs"] = rawPairs / steps;
    state.counters["goal_ratio"] = 1.2;
    state.SetLabel("ours / raw Bullet per step; goal ratio <= 1.2");
}
BENCHMARK(PhysicsVersusRawBullet)->Unit(benchmark::kMicrosecond);

}  // namespace
