// Physics step figures: one fixed step of a fighting arena through the engine's PhysicsWorld, and
// the same arena built and stepped with raw Bullet calls doing the same work: the same shapes and
// collision flags, the same layer matrix (assets/settings/physics.json) and pair rules, so the
// same pairs, and the same overlaps and contacts found and counted.
//
// The arena: 1 m static prop boxes 4 m apart in rows on a ground box; fighters (a dynamic capsule
// with a weapon box trigger and a tornado sphere trigger that follow it) running back and forth
// along the lanes between the prop rows, so their weapons and tornadoes sweep through the props;
// one loose dynamic box. Fighters touch nothing solid but the ground, so the two worlds stay in
// step exactly, and every benchmark first checks that they do (SkipWithError when the pair or
// overlap counts differ).
//
// Goals: the 80-prop, 6-fighter arena <= 60 us per step and <= 1.3x raw Bullet; 4,000 props and
// 64 fighters <= 8 ms per step, growing no faster than N log N.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <bullet/LinearMath/btPoolAllocator.h>
#include <bullet/btBulletDynamicsCommon.h>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeOverlap.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Layers.h"

using namespace ps;

namespace {

constexpr float kDt = 0.02f;
constexpr int kSettleSteps = 50;

int LayerOf(const char* name) {
    return *Layers::NameToLayer(name);
}

// Where everything is, for a number of props and fighters. Props sit in 4 m cells in rows, one
// per cell, or `packing` per cell in two lines 1.2 m apart along the row (a crowded arena), which
// leaves the lanes between the rows free.
struct Layout {
    static constexpr float kSpacing = 4.0f;
    int props = 80;
    int fighters = 6;
    int packing = 1;
    int columns = 10;
    int rows = 8;

    Layout(int p, int f, int pack = 1) : props(p), fighters(f), packing(pack) {
        const int cells = (p + pack - 1) / pack;
        columns = std::max(10, static_cast<int>(std::lround(std::sqrt(cells * 1.25))));
        rows = (cells + columns - 1) / columns;
    }
    float width() const { return columns * kSpacing; }
    float depth() const { return rows * kSpacing; }
    int lanes() const { return std::max(1, rows - 1); }

    Vec3 Cell(int cell) const {
        return {-0.5f * width() + kSpacing * (0.5f + static_cast<float>(cell % columns)), 0.5f,
                -0.5f * depth() + kSpacing * (0.5f + static_cast<float>(cell / columns))};
    }
    Vec3 Prop(int i) const {
        const Vec3 cell = Cell(i / packing);
        if (packing == 1) return cell;
        const int k = i % packing;
        const int perLine = (packing + 1) / 2;
        return cell + Vec3(kSpacing * ((static_cast<float>(k / 2) + 0.5f) / perLine - 0.5f), 0.0f,
                           k % 2 ? 0.6f : -0.6f);
    }
    Vec3 GroundSize() const { return {width() + 20.0f, 1.0f, depth() + 20.0f}; }
    // Lane k runs between prop rows k and k + 1; a lane's fighters are spread evenly along it.
    Vec3 FighterStart(int i) const {
        const int lane = i % lanes();
        const int slot = i / lanes();
        const int perLane = (fighters + lanes() - 1) / lanes();
        return {-0.5f * width() + width() * (static_cast<float>(slot) + 0.5f) / perLane, 0.0f,
                -0.5f * depth() + kSpacing * static_cast<float>(lane + 1)};
    }
    // Back and forth along the lane, 3 m either way; the fighters of a lane keep their spacing.
    Vec3 FighterVelocity(int i, int step) const {
        return {3.0f * std::cos(static_cast<float>(step) * kDt + static_cast<float>(i % lanes())),
                0.0f, 0.0f};
    }
    // Dropped from 3 m between the first two cells (onto the props when they are packed).
    Vec3 Crate() const { return Cell(0) + Vec3(0.5f * kSpacing, 2.5f, 0.0f); }
};

// The arena through the engine: components on scene objects, stepped by PhysicsWorld.
struct EngineArena {
    Layout layout;
    Engine engine;
    PhysicsWorld* world = nullptr;
    std::vector<Rigidbody*> fighters;
    int step = 0;

    // Objects are filled in while inactive and then switched on, as a scene load does, so every
    // collider joins the world once with its final values.
    explicit EngineArena(const Layout& l) : layout(l) {
        SceneObject& ground = Inactive("Ground", LayerOf("Ground"), {0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().size = layout.GroundSize();
        ground.SetActive(true);
        for (int i = 0; i < layout.props; ++i) {
            SceneObject& prop = Inactive("Prop", LayerOf("Prop"), layout.Prop(i));
            prop.AddComponent<BoxCollider>();
            prop.SetActive(true);
        }
        for (int i = 0; i < layout.fighters; ++i) {
            SceneObject& f =
                Inactive("Fighter", LayerOf(i == 0 ? "Player" : "Enemy"), layout.FighterStart(i));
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
            weapon.SetLayer(LayerOf("Weapon"));
            auto& blade = weapon.AddComponent<BoxCollider>();
            blade.isTrigger = true;
            blade.size = {1, 1, 1.5f};
            SceneObject& tornado = engine.CreateObject("Tornado", &f);
            tornado.SetLocalPosition({0, 1, 0});
            tornado.SetLayer(LayerOf("Weapon"));
            auto& spin = tornado.AddComponent<SphereCollider>();
            spin.isTrigger = true;
            spin.radius = 2.5f;
            f.SetActive(true);
        }
        SceneObject& crate = Inactive("Crate", LayerOf("Prop"), layout.Crate());
        crate.AddComponent<BoxCollider>();
        crate.AddComponent<Rigidbody>().mass = 5;
        crate.SetActive(true);
        world = &PhysicsWorld::Of(engine);
        for (int i = 0; i < kSettleSteps; ++i) Step();
    }
    SceneObject& Inactive(const char* name, int layer, const Vec3& at) {
        SceneObject& o = engine.CreateObject(name);
        o.SetActive(false);
        o.SetLayer(layer);
        o.SetPosition(at);
        return o;
    }
    void Step() {
        for (int i = 0; i < layout.fighters; ++i) {
            const Vec3 v = layout.FighterVelocity(i, step);
            fighters[i]->SetVelocity({v.x, fighters[i]->velocity().y, v.z});
        }
        world->PhysicsStep(engine, kDt);
        ++step;
    }
    int pairs() { return world->bullet().getPairCache()->getNumOverlappingPairs(); }
    std::size_t touching() const { return world->touchingPairs(); }
};

// Bullet's collision pools as PhysicsWorld sizes them.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

// PhysicsWorld's damping law for a drag per second (see Rigidbody).
float Damping(float drag) {
    return std::clamp(1.0f - std::pow(1.0f + drag * kDt, -1.0f / kDt), 0.0f, 1.0f);
}

// A box the way BoxCollider makes one: the margin lies inside, at most a quarter of the edge.
std::unique_ptr<btBoxShape> MakeBox(const Vec3& size) {
    const btVector3 half(size.x * 0.5f, size.y * 0.5f, size.z * 0.5f);
    auto box = std::make_unique<btBoxShape>(half);
    box->setMargin(std::min(0.04f, std::min({half.x(), half.y(), half.z()}) * 0.5f));
    return box;
}

// The same arena with Bullet alone, the way a hand-written integration would do the same job:
// the layer matrix as collision groups and masks, PhysicsWorld's pair rules in an overlap filter
// (no static-static pairs, none inside one fighter; triggers pair with everything), fighters
// driven, triggers moved along, one step with trigger pairs tested for overlap only, then the
// manifolds scanned for solid contacts.
struct RawArena {
    enum Kind { Static = 0, Trigger = 1, Dynamic = 2 };  // user index 2; user index: fighter + 1

    struct Filter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
                !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
                return false;
            const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
            const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
            if (a->getUserIndex() > 0 && a->getUserIndex() == b->getUserIndex()) return false;
            return a->getUserIndex2() != Static || b->getUserIndex2() != Static;
        }
    };

    // Pairs with a trigger get a yes/no overlap test of their shapes (the same one PhysicsWorld
    // uses) and no contact manifold; solid pairs take Bullet's own path.
    struct Dispatcher : btCollisionDispatcher {
        std::size_t overlaps = 0;
        explicit Dispatcher(btCollisionConfiguration* c) : btCollisionDispatcher(c) {
            setNearCallback(&Near);
        }
        static void Near(btBroadphasePair& pair, btCollisionDispatcher& d,
                         const btDispatcherInfo& info) {
            const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
            const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
            if (a->getUserIndex2() != Trigger && b->getUserIndex2() != Trigger)
                return defaultNearCallback(pair, d, info);
            if (d.needsCollision(a, b) &&
                ShapesOverlap(*a->getCollisionShape(), a->getWorldTransform(),
                              *b->getCollisionShape(), b->getWorldTransform()))
                ++static_cast<Dispatcher&>(d).overlaps;
        }
    };

    Layout layout;
    PhysicsSettings settings =
        PhysicsSettings::Load(std::filesystem::path(PROPSTORM_ASSET_DIR) / "settings/physics.json");
    btDefaultCollisionConfiguration config{PoolSizes()};
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::unique_ptr<btBoxShape> groundShape = MakeBox(layout.GroundSize());
    std::unique_ptr<btBoxShape> propShape = MakeBox(Vec3(1.0f));
    std::unique_ptr<btBoxShape> crateShape = MakeBox(Vec3(1.0f));
    std::unique_ptr<btBoxShape> weaponShape = MakeBox({1, 1, 1.5f});
    btCapsuleShape fighterShape{0.4f, 1.8f - 2.0f * 0.4f};  // as CapsuleCollider works it out
    btSphereShape tornadoShape{2.5f};
    Filter filter;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;          // fighters, then the crate
    std::vector<std::unique_ptr<btCollisionObject>> triggers;  // weapon, tornado per fighter
    int step = 0;
    std::size_t touching = 0;

    explicit RawArena(const Layout& l) : layout(l) {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        world.setForceUpdateAllAabbs(false);
        world.setGravity(btVector3(settings.gravity.x, settings.gravity.y, settings.gravity.z));
        auto group = [](int layer) { return static_cast<int>(1u << layer); };
        auto mask = [this](int layer) { return static_cast<int>(settings.collides[layer]); };
        auto addStatic = [&](btCollisionShape& shape, const Vec3& at, int layer) {
            auto co = std::make_unique<btCollisionObject>();
            co->setCollisionShape(&shape);
            co->setWorldTransform(btTransform(btQuaternion::getIdentity(), {at.x, at.y, at.z}));
            co->setCollisionFlags(co->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
            co->setActivationState(ISLAND_SLEEPING);
            co->setUserIndex(0);
            co->setUserIndex2(Static);
            world.addCollisionObject(co.get(), group(layer), mask(layer));
            statics.push_back(std::move(co));
        };
        auto addBody = [&](btCollisionShape& shape, float mass, const Vec3& at, int layer) {
            btVector3 inertia;
            shape.calculateLocalInertia(mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
            info.m_startWorldTransform =
                btTransform(btQuaternion::getIdentity(), {at.x, at.y, at.z});
            auto body = std::make_unique<btRigidBody>(info);
            body->setUserIndex(0);
            body->setUserIndex2(Dynamic);
            body->setDamping(0.0f, Damping(0.05f));
            world.addRigidBody(body.get(), group(layer), mask(layer));
            bodies.push_back(std::move(body));
        };
        addStatic(*groundShape, {0, -0.5f, 0}, LayerOf("Ground"));
        for (int i = 0; i < layout.props; ++i)
            addStatic(*propShape, layout.Prop(i), LayerOf("Prop"));
        for (int i = 0; i < layout.fighters; ++i) {
            addBody(fighterShape, 70, layout.FighterStart(i) + Vec3(0, 0.9f, 0),
                    LayerOf(i == 0 ? "Player" : "Enemy"));
            bodies.back()->setAngularFactor(0);
            bodies.back()->setUserIndex(i + 1);
            for (btCollisionShape* shape : {static_cast<btCollisionShape*>(weaponShape.get()),
                                            static_cast<btCollisionShape*>(&tornadoShape)}) {
                auto co = std::make_unique<btCollisionObject>();
                co->setCollisionShape(shape);
                co->setCollisionFlags(co->getCollisionFlags() |
                                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
                co->setActivationState(DISABLE_DEACTIVATION);
                co->setUserIndex(i + 1);
                co->setUserIndex2(Trigger);
                triggers.push_back(std::move(co));
            }
            PlaceTriggers(i);  // before they join, as PhysicsWorld adds them where they are
            for (int k = 2 * i; k < 2 * i + 2; ++k)
                world.addCollisionObject(triggers[k].get(), group(LayerOf("Weapon")),
                                         mask(LayerOf("Weapon")));
        }
        addBody(*crateShape, 5, layout.Crate(), LayerOf("Prop"));
        for (int i = 0; i < kSettleSteps; ++i) Step();
    }
    ~RawArena() {
        for (auto& co : triggers) world.removeCollisionObject(co.get());
        for (auto& body : bodies) world.removeRigidBody(body.get());
        for (auto& co : statics) world.removeCollisionObject(co.get());
    }
    // The fighter's feet, then its weapon and tornado at their offsets from there.
    void PlaceTriggers(int i) {
        const btVector3 feet = bodies[i]->getWorldTransform().getOrigin() - btVector3(0, 0.9f, 0);
        triggers[2 * i]->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), feet + btVector3(0, 1, 1)));
        triggers[2 * i + 1]->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), feet + btVector3(0, 1, 0)));
    }
    void Step() {
        for (int i = 0; i < layout.fighters; ++i) {
            btRigidBody& f = *bodies[i];
            const Vec3 v = layout.FighterVelocity(i, step);
            f.setLinearVelocity(btVector3(v.x, f.getLinearVelocity().y(), v.z));
            f.activate(true);
            PlaceTriggers(i);
        }
        dispatcher.overlaps = 0;
        world.stepSimulation(kDt, 0);
        // Two solids touch within 0.01 m, as PhysicsWorld counts them.
        touching = dispatcher.overlaps;
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
            const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
            for (int j = 0; j < manifold.getNumContacts(); ++j)
                if (manifold.getContactPoint(j).getDistance() <= 0.01f) {
                    ++touching;
                    break;
                }
        }
        ++step;
    }
    int pairs() { return world.getPairCache()->getNumOverlappingPairs(); }
};

// Empty when both arenas hold the same pairs and found the same overlaps in their last step.
std::string Differences(EngineArena& ours, RawArena& raw) {
    if (ours.pairs() == raw.pairs() && ours.touching() == raw.touching) return {};
    return "step " + std::to_string(ours.step) + ": " + std::to_string(ours.pairs()) +
           " pairs and " + std::to_string(ours.touching()) + " touching, raw Bullet " +
           std::to_string(raw.pairs()) + " and " + std::to_string(raw.touching);
}

// Bullet's allocations, counted through its allocator hook while PhysicsWorld steps.
long gBulletAllocations = 0;
void* CountingAlloc(std::size_t size) {
    ++gBulletAllocations;
    return std::malloc(size);
}
void CountingFree(void* memory) {
    std::free(memory);
}

// Pairs that hold a collision algorithm (each one from Bullet's algorithm pool).
int PairsWithAlgorithm(btDiscreteDynamicsWorld& world) {
    const btBroadphasePairArray& pairs = world.getPairCache()->getOverlappingPairArray();
    int n = 0;
    for (int i = 0; i < pairs.size(); ++i) n += pairs[i].m_algorithm != nullptr;
    return n;
}

struct SameWork {
    std::string error;  // empty when both arenas did the same work in every step
    int manifoldPeak = 0;
    int algorithmPeak = 0;
    double allocationsPerStep = 0;  // Bullet's, through PhysicsWorld, over the second half
};

// Steps both arenas side by side and compares them after every step; also watches Bullet's
// pools and allocations on PhysicsWorld's side (outside any timing).
SameWork CheckSameWork(const Layout& layout, int steps) {
    SameWork work;
    EngineArena ours(layout);
    RawArena raw(layout);
    btPoolAllocator& manifolds = *ours.world->bullet().getDispatcher()->getInternalManifoldPool();
    for (int i = 0; i < steps; ++i) {
        if (work.error = Differences(ours, raw); !work.error.empty()) return work;
        if (i == steps / 2) gBulletAllocations = 0;
        if (i >= steps / 2) btAlignedAllocSetCustom(&CountingAlloc, &CountingFree);
        ours.Step();
        btAlignedAllocSetCustom(nullptr, nullptr);
        raw.Step();
        work.manifoldPeak = std::max(work.manifoldPeak, manifolds.getUsedCount());
        work.algorithmPeak = std::max(work.algorithmPeak, PairsWithAlgorithm(ours.world->bullet()));
    }
    work.allocationsPerStep =
        static_cast<double>(gBulletAllocations) / static_cast<double>(steps - steps / 2);
    if (manifolds.getUsedCount() >= manifolds.getMaxCount())
        work.error = "the contact manifold pool ran out";
    if (work.error.empty()) work.error = Differences(ours, raw);
    return work;
}

void Report(benchmark::State& state, const SameWork& work) {
    state.counters["manifold_pool_peak"] = work.manifoldPeak;
    state.counters["algorithm_peak"] = work.algorithmPeak;
    state.counters["bullet_allocs_per_step"] = work.allocationsPerStep;
}

void Report(benchmark::State& state, int pairs, std::size_t touching, int manifolds) {
    state.counters["pairs"] = pairs;
    state.counters["touching"] = static_cast<double>(touching);
    state.counters["manifolds"] = manifolds;
}

void PhysicsArenaStep(benchmark::State& state) {
    const Layout layout(80, 6);
    const SameWork work = CheckSameWork(layout, 300);
    if (!work.error.empty()) return state.SkipWithError(work.error.c_str());
    Report(state, work);
    EngineArena arena(layout);
    for (auto _ : state) arena.Step();
    Report(state, arena.pairs(), arena.touching(),
           arena.world->bullet().getDispatcher()->getNumManifolds());
    state.counters["goal_us"] = 60;
    state.SetLabel("one fixed step through PhysicsWorld; goal <= 60 us");
}
BENCHMARK(PhysicsArenaStep)->Unit(benchmark::kMicrosecond);

void RawBulletArenaStep(benchmark::State& state) {
    const Layout layout(80, 6);
    const SameWork work = CheckSameWork(layout, 300);
    if (!work.error.empty()) return state.SkipWithError(work.error.c_str());
    RawArena arena(layout);
    for (auto _ : state) arena.Step();
    Report(state, arena.pairs(), arena.touching, arena.dispatcher.getNumManifolds());
    state.SetLabel("the same arena and work with raw Bullet calls (reference)");
}
BENCHMARK(RawBulletArenaStep)->Unit(benchmark::kMicrosecond);

// Both arenas stepped alternately in one loop, so machine noise hits them alike; their work is
// compared after every step.
void PhysicsVersusRawBullet(benchmark::State& state) {
    const Layout layout(80, 6);
    EngineArena ours(layout);
    RawArena raw(layout);
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, rawTime{};
    std::int64_t steps = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours.Step();
        const auto t1 = Clock::now();
        raw.Step();
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        rawTime += t2 - t1;
        ++steps;
        if (std::string d = Differences(ours, raw); !d.empty()) {
            state.SkipWithError(d.c_str());
            break;
        }
    }
    const double oursUs = std::chrono::duration<double, std::micro>(oursTime).count() / steps;
    const double rawUs = std::chrono::duration<double, std::micro>(rawTime).count() / steps;
    state.counters["ours_us"] = oursUs;
    state.counters["raw_us"] = rawUs;
    state.counters["ratio"] = oursUs / rawUs;
    state.counters["goal_ratio"] = 1.3;
    Report(state, ours.pairs(), ours.touching(),
           ours.world->bullet().getDispatcher()->getNumManifolds());
    state.SetLabel("ours / raw Bullet per step, same pairs checked every step; goal <= 1.3");
}
BENCHMARK(PhysicsVersusRawBullet)->Unit(benchmark::kMicrosecond);

// The arena grown: props at the same density on a larger ground, more fighters in its lanes.
void ScalingArgs(benchmark::internal::Benchmark* b) {
    for (int props : {80, 800, 4000})
        for (int fighters : {6, 24, 64}) b->Args({props, fighters});
    b->ArgNames({"props", "fighters"})->Unit(benchmark::kMicrosecond);
}

void PhysicsArenaScaling(benchmark::State& state) {
    const Layout layout(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const SameWork work = CheckSameWork(layout, 100);
    if (!work.error.empty()) return state.SkipWithError(work.error.c_str());
    Report(state, work);
    EngineArena arena(layout);
    for (auto _ : state) arena.Step();
    Report(state, arena.pairs(), arena.touching(),
           arena.world->bullet().getDispatcher()->getNumManifolds());
    state.counters["colliders"] = static_cast<double>(arena.world->colliderCount());
    state.SetLabel("goal <= 8 ms at 4000 props, 64 fighters");
}
BENCHMARK(PhysicsArenaScaling)->Apply(ScalingArgs);

void RawBulletArenaScaling(benchmark::State& state) {
    const Layout layout(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    RawArena arena(layout);
    for (auto _ : state) arena.Step();
    Report(state, arena.pairs(), arena.touching, arena.dispatcher.getNumManifolds());
    state.SetLabel("the same, raw Bullet (reference; same work checked by PhysicsArenaScaling)");
}
BENCHMARK(RawBulletArenaScaling)->Apply(ScalingArgs);

// The 80-prop arena with 4 and 16 props in each prop's place: more trigger pairs in the same
// space, the crowding a tornado sweeping through a packed level meets.
void CrowdedArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("packing")->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);
}

void PhysicsArenaCrowded(benchmark::State& state) {
    const int packing = static_cast<int>(state.range(0));
    const Layout layout(80 * packing, 6, packing);
    const SameWork work = CheckSameWork(layout, 100);
    if (!work.error.empty()) return state.SkipWithError(work.error.c_str());
    Report(state, work);
    EngineArena arena(layout);
    for (auto _ : state) arena.Step();
    Report(state, arena.pairs(), arena.touching(),
           arena.world->bullet().getDispatcher()->getNumManifolds());
}
BENCHMARK(PhysicsArenaCrowded)->Apply(CrowdedArgs);

void RawBulletArenaCrowded(benchmark::State& state) {
    const int packing = static_cast<int>(state.range(0));
    RawArena arena(Layout(80 * packing, 6, packing));
    for (auto _ : state) arena.Step();
    Report(state, arena.pairs(), arena.touching, arena.dispatcher.getNumManifolds());
}
BENCHMARK(RawBulletArenaCrowded)->Apply(CrowdedArgs);

}  // namespace

namespace {

// A dynamic box switched on and off in an arena of the given number of props: what a body
// joining and leaving the world costs (a loot drop, a respawn), which should not grow with the
// static colliders around it.
void PhysicsBodyJoinsAndLeaves(benchmark::State& state) {
    EngineArena arena(Layout(static_cast<int>(state.range(0)), 6));
    SceneObject& drop = arena.engine.CreateObject("Drop");
    drop.SetPosition({0, 5, 0});
    drop.AddComponent<SphereCollider>().radius = 0.2f;
    Rigidbody& body = drop.AddComponent<Rigidbody>();
    for (auto _ : state) {
        body.SetEnabled(false);
        body.SetEnabled(true);
    }
    state.counters["colliders"] = static_cast<double>(arena.world->colliderCount());
}
BENCHMARK(PhysicsBodyJoinsAndLeaves)
    ->ArgName("props")
    ->Arg(80)
    ->Arg(4000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
