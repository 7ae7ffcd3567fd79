// Whole-frame figures of a fighting arena: Engine::Frame(1/60) with computer fighters chasing and
// smashing props, everything the game runs in a round (logic, physics, navigation, AI, particles,
// animation, tweens of flying coins, pooled break effects).
//
// The arena is built the way the game builds one: a level prefab (floor, walls, spawn points,
// a grid of Crate / Vase / Crystal / Barrel prefab instances, a NavMeshSurface and a Level) and a
// game scene (the object pool, the level registry, the fighters from the Ai prefab) are written
// into a copy of the game's asset folder and loaded through the engine's scene and prefab
// loading. The round starts as the arena's director starts it: the level is activated through
// LevelsController::Init, and once the level has handed its props to the fighters every fighter
// gets OnRoundStart(). Props run out as they break, so an arena that has lost half of its
// counted props is replaced by a fresh one outside the timed region (the benchmarks time each
// frame themselves): every measured frame is a mid-round frame.
//
//   ArenaFrame                 80 props, 6 fighters; goal <= 100 us per frame
//   ArenaFrameRawLibraries     the same frames, and next to each one the frame's Bullet steps,
//                              broken props' polygon flags and DetourCrowd update done with raw
//                              library calls on a mirror of the arena (the same shapes, poses,
//                              layer groups and pair rules; a copy of the mesh whose flags it
//                              switches itself; the same agents with the same destinations); the
//                              overlaps found, the polygons switched and the agents walking are
//                              compared frame by frame; goal ours / raw <= 1.3
//   ArenaFrameScaling          80 / 800 / 4,000 props x 6 / 24 / 64 fighters on a floor that grows
//                              with the props; goal <= 8 ms at 4,000 props and 64 fighters
//   ArenaNavMeshBuild          NavMeshSurface::Build of each shipped level once activated; goal
//                              <= 10 ms (a real build; the copy from this run's cache beside it)
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <bullet/btBulletDynamicsCommon.h>
#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <nlohmann/json.hpp>

#include "ai/Ai.h"
#include "arena/DropableCoin.h"
#include "game/RegisterGameTypes.h"
#include "platform/audio/SoundSystem.h"
#include "platform/core/Log.h"
#include "platform/core/StaticState.h"
#include "platform/navigation/NavCrowd.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeOverlap.h"
#include "platform/scene/Engine.h"
#include "platform/scene/FrameSystem.h"
#include "platform/scene/PrefabLibrary.h"
#include "round/Level.h"
#include "round/LevelsController.h"
#include "support/ShippedLevels.h"

using namespace ps;
using Clock = std::chrono::steady_clock;
using json = nlohmann::json;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kWarmUpFrames = 90;  // 1.5 s of round: every fighter has reached a prop and struck

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// --- the arena's files ---------------------------------------------------------------------------

// The game's assets copied once into a folder of this run, where the generated levels and scenes
// are written next to them; removed when the run ends.
const std::filesystem::path& AssetRoot() {
    static const std::filesystem::path root = [] {
        std::random_device rd;
        const auto dir =
            std::filesystem::temp_directory_path() / fmt::format("propstorm-bench-arena-{}", rd());
        std::filesystem::copy(PROPSTORM_ASSET_DIR, dir,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        return dir;
    }();
    // Registered once the path exists, so it runs before the path is destroyed.
    static const bool cleanup = [] {
        return std::atexit([] {
                   std::error_code ignored;
                   std::filesystem::remove_all(root, ignored);
               }) == 0;
    }();
    (void)cleanup;
    return root;
}

void WriteFile(const std::filesystem::path& relative, const json& content) {
    const auto file = AssetRoot() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << content.dump(1);
}

// Props stand one to a 2.8 m cell (about the shipped levels' density, 0.13 props per square metre),
// shifted a little at random; fighters start on cell corners, between props, spread evenly.
struct ArenaLayout {
    static constexpr float kCell = 2.8f;
    static constexpr float kMargin = 3.0f;  // free floor between the outer props and the walls
    int props = 80;
    int fighters = 6;
    int columns = 0;

    ArenaLayout(int p, int f) : props(p), fighters(f) {
        columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(p))));
    }
    int rows() const { return (props + columns - 1) / columns; }
    float width() const { return columns * kCell + 2 * kMargin; }
    float depth() const { return rows() * kCell + 2 * kMargin; }
    std::string name() const { return fmt::format("BenchArena_{}_{}", props, fighters); }

    // Every tenth prop: five crates, two vases, a crystal, two barrels.
    static const char* Kind(int i) {
        static const char* kinds[10] = {"Crate", "Crate", "Vase",    "Crate", "Barrel",
                                        "Crate", "Vase",  "Crystal", "Crate", "Barrel"};
        return kinds[i % 10];
    }
    Vec3 Corner(int column, int row) const {
        return {-0.5f * columns * kCell + column * kCell, 0.0f,
                -0.5f * rows() * kCell + row * kCell};
    }
    Vec3 Spawn(int i) const {
        const int across = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(fighters))));
        const int down = (fighters + across - 1) / across;
        const int column = 1 + (columns - 1) * (2 * (i % across) + 1) / (2 * across);
        const int row = 1 + (rows() - 1) * (2 * (i / across) + 1) / (2 * down);
        return Corner(std::clamp(column, 1, columns - 1), std::clamp(row, 1, rows() - 1));
    }
};

json Vec(const Vec3& v) {
    return json::array({v.x, v.y, v.z});
}

json Box(const std::string& name, const Vec3& at, const Vec3& size, const json& color) {
    return {
        {"name", name},
        {"position", Vec(at)},
        {"scale", Vec(size)},
        {"components", json::array({{{"type", "MeshRenderer"}, {"mesh", "Box"}, {"color", color}},
                                    {{"type", "BoxCollider"}}})}};
}

// A file holds at most 20,000 objects (docs/data-files.md) and a prop is about ten: a level file
// lists this many props, and the props beyond them are copied into the level from the prop
// prefabs before it is activated.
constexpr int kPropsInFile = 1000;

std::vector<Vec3> PropPositions(const ArenaLayout& layout) {
    std::mt19937 random(static_cast<unsigned>(layout.props * 131 + layout.fighters));
    std::uniform_real_distribution<float> jitter(-0.35f, 0.35f);
    std::vector<Vec3> out;
    for (int i = 0; i < layout.props; ++i) {
        const float dx = jitter(random), dz = jitter(random);
        out.push_back(layout.Corner(i % layout.columns, i / layout.columns) +
                      Vec3(0.5f * ArenaLayout::kCell + dx, 0.0f, 0.5f * ArenaLayout::kCell + dz));
    }
    return out;
}

// Writes prefabs/levels/<name>.json and scenes/<name>.json; returns the scene name.
std::string WriteArena(const ArenaLayout& layout) {
    const std::vector<Vec3> positions = PropPositions(layout);
    json props = json::array(), listed = json::array();
    for (int i = 0; i < std::min(layout.props, kPropsInFile); ++i) {
        const std::string id = fmt::format("prop {}", i + 1);
        const Vec3 at = positions[static_cast<std::size_t>(i)];
        const char* kind = ArenaLayout::Kind(i);
        props.push_back({{"id", id},
                         {"prefab", kind},
                         {"name", fmt::format("{} {}", kind, i + 1)},
                         {"position", Vec(at)}});
        if (std::string(kind) != "Barrel") listed.push_back(id);
    }
    const float w = layout.width(), d = layout.depth();
    const json wall = {0.55, 0.5, 0.45, 1};
    const json walls = json::array({
        Box("Wall North", {0, 0.4f, 0.5f * d + 0.2f}, {w + 0.8f, 0.8f, 0.4f}, wall),
        Box("Wall South", {0, 0.4f, -0.5f * d - 0.2f}, {w + 0.8f, 0.8f, 0.4f}, wall),
        Box("Wall East", {0.5f * w + 0.2f, 0.4f, 0}, {0.4f, 0.8f, d}, wall),
        Box("Wall West", {-0.5f * w - 0.2f, 0.4f, 0}, {0.4f, 0.8f, d}, wall),
    });
    json spawns = json::array({{{"name", "Player Spawn"}, {"position", Vec(layout.Corner(0, 0))}}});
    for (int i = 0; i < layout.fighters; ++i)
        spawns.push_back(
            {{"name", fmt::format("Fighter Spawn {}", i + 1)}, {"position", Vec(layout.Spawn(i))}});
    const json level = {
        {"name", layout.name()},
        {"components", json::array({{{"type", "NavMeshSurface"}, {"collect", "Children"}},
                                    {{"type", "Level"}, {"_props", listed}}})},
        {"children", json::array({
                         {{"name", "Floor"},
                          {"layer", "Ground"},
                          {"scale", json::array({w / 10, 1, d / 10})},
                          {"components", json::array({{{"type", "MeshRenderer"},
                                                       {"mesh", "Plane"},
                                                       {"color", {0.4, 0.42, 0.36, 1}},
                                                       {"castShadows", false}},
                                                      {{"type", "BoxCollider"},
                                                       {"size", {10, 0.2, 10}},
                                                       {"center", {0, -0.1, 0}}}})}},
                         {{"name", "Walls"}, {"children", walls}},
                         {{"name", "Spawns"}, {"children", spawns}},
                         {{"name", "Props"}, {"children", props}},
                     })}};
    WriteFile(std::filesystem::path("prefabs/levels") / (layout.name() + ".json"), level);

    // The game scene's pool holds 24 coins and 8 break effects for its three fighters; the bench
    // keeps that share per fighter.
    const int share = (layout.fighters + 2) / 3;
    json objects = json::array({
        {{"id", "pool"},
         {"name", "ObjectPooler"},
         {"components",
          json::array({{{"type", "ObjectPooler"},
                        {"itemsToPool", json::array({{{"objectToPool", {{"prefab", "Coin"}}},
                                                      {"amountToPool", 24 * share}},
                                                     {{"objectToPool", {{"prefab", "BreakEffect"}}},
                                                      {"amountToPool", 8 * share}}})}}})}},
        {{"id", "arena"}, {"prefab", "levels/" + layout.name()}, {"active", false}},
        {{"id", "levels"},
         {"name", "Levels"},
         {"components", json::array({{{"type", "LevelsController"},
                                      {"_levels", json::array({"arena"})},
                                      {"_testCurrentLevel", 0}}})}},
    });
    for (int i = 0; i < layout.fighters; ++i) {
        const Vec3 at = layout.Spawn(i);
        const float yaw = glm::degrees(std::atan2(-at.x, -at.z));  // facing the middle
        objects.push_back({{"id", fmt::format("fighter {}", i + 1)},
                           {"prefab", "Ai"},
                           {"name", fmt::format("Fighter {}", i + 1)},
                           {"position", Vec(at)},
                           {"rotation", {0, yaw, 0}}});
    }
    WriteFile(std::filesystem::path("scenes") / (layout.name() + ".json"), {{"objects", objects}});
    return layout.name();
}

// --- the arena -----------------------------------------------------------------------------------

// One round in progress: the engine, its level and fighters, from round start on.
class Arena {
public:
    // `beforeLoad` may add frame systems that must run before the physics world's.
    // `beforeLoad` may add frame systems that must run before the physics world's. The arena warms
    // up (kWarmUpFrames frames) unless `warmUp` is false (the caller then does it).
    Arena(const ArenaLayout& layout, const std::function<void(Engine&)>& beforeLoad = {},
          bool warmUp = true) {
        static const bool registered = [] {
            RegisterGameTypes();
            log::SetLevel("warn");  // one line per mesh built would drown the table
            return true;
        }();
        (void)registered;
        static std::unordered_map<std::string, std::string> written;
        std::string& scene = written[layout.name()];
        if (scene.empty()) scene = WriteArena(layout);

        StaticState::ResetAll();
        engine_ = std::make_unique<Engine>(Engine::Config{AssetRoot()});
        SoundOf(*engine_).LoadClips(AssetRoot() / "sounds");
        if (beforeLoad) beforeLoad(*engine_);
        engine_->LoadScene(scene);
        engine_->Frame(kFrame);
        if (engine_->fatalError()) {
            error_ = *engine_->fatalError();
            return;
        }
        LevelsController* levels = engine_->FindFirst<LevelsController>();
        if (layout.props > kPropsInFile && !AddProps(layout, *levels)) return;
        levels->Init();
        engine_->Frame(kFrame);  // the level begins and hands its props to the fighters
        level_ = levels->currentLevel();
        if (!level_) {
            error_ = "the level did not activate";
            return;
        }
        for (Ai* fighter : engine_->FindAll<Ai>()) {
            fighter->OnRoundStart();
            fighters_.push_back(fighter);
        }
        startProps_ = level_->propsAmount();
        if (static_cast<int>(fighters_.size()) != layout.fighters || startProps_ <= 0) {
            error_ = fmt::format("{} fighters and {} counted props in the arena", fighters_.size(),
                                 startProps_);
            return;
        }
        if (warmUp)
            while (warmingUp()) Frame();
    }

    // Play before any frame is timed: kWarmUpFrames, or less when a quarter of the counted props
    // are broken before (many fighters among few props), so a timed part of the round is left.
    bool warmingUp() const {
        return frames_ < kWarmUpFrames && level_->propsAmount() * 4 > startProps_ * 3;
    }
    // The props beyond those in the level's file, copied from their prefabs into the level's
    // Props while it is inactive; the level then lists them as authoring would.
    bool AddProps(const ArenaLayout& layout, LevelsController& levels) {
        Level* level = levels._levels.empty() ? nullptr : levels._levels.front().get();
        SceneObject* props = level ? level->object().FindChild("Props") : nullptr;
        if (!props) {
            error_ = "the level has no Props";
            return false;
        }
        const std::vector<Vec3> positions = PropPositions(layout);
        for (int i = kPropsInFile; i < layout.props; ++i) {
            auto prefab = engine_->prefabs().Load(ArenaLayout::Kind(i));
            if (!prefab) {
                error_ = prefab.error();
                return false;
            }
            SceneObject& copy = engine_->Instantiate(
                **prefab, {.parent = props, .position = positions[static_cast<std::size_t>(i)]});
            copy.SetName(fmt::format("{} {}", ArenaLayout::Kind(i), i + 1));
        }
        level->GetProps();
        return true;
    }

    ~Arena() {
        engine_.reset();
        StaticState::ResetAll();
    }

    const std::string& error() const { return error_; }
    Engine& engine() { return *engine_; }
    // Until half of the counted props are broken.
    bool midRound() const { return level_->propsAmount() * 2 >= startProps_; }
    int propsLeft() const { return level_->propsAmount(); }

    void Frame() {
        const int before = level_->propsAmount();
        engine_->Frame(kFrame);
        broken_ += before - level_->propsAmount();
        ++frames_;
    }

    // Play figures, read outside the timed region now and then.
    void Sample() {
        ++samples_;
        for (Ai* fighter : fighters_) {
            const auto* agent = fighter->object().GetComponent<NavMeshAgent>();
            if (agent && glm::length(agent->velocity()) > 0.5f) ++moving_;
        }
        for (DropableCoin* coin : engine_->FindAll<DropableCoin>())
            if (coin->_go) ++flying_;
    }
    struct Play {
        std::int64_t frames = 0, broken = 0, samples = 0, moving = 0, flying = 0, fighters = 0;
        void Add(const Arena& a) {
            frames += a.frames_;
            broken += a.broken_;
            samples += a.samples_;
            moving += a.moving_;
            flying += a.flying_;
            fighters = static_cast<std::int64_t>(a.fighters_.size());
        }
        void Report(benchmark::State& state) const {
            state.counters["props_broken_per_s"] =
                frames ? static_cast<double>(broken) / (frames * kFrame) : 0.0;
            state.counters["fighters_moving"] =
                samples ? static_cast<double>(moving) / static_cast<double>(samples * fighters)
                        : 0.0;
            state.counters["coins_flying"] =
                samples ? static_cast<double>(flying) / static_cast<double>(samples) : 0.0;
        }
    };

private:
    std::unique_ptr<Engine> engine_;
    Level* level_ = nullptr;  // the engine's, lives as long as it
    std::vector<Ai*> fighters_;
    int startProps_ = 0;
    std::string error_;
    std::int64_t frames_ = 0, broken_ = 0, samples_ = 0, moving_ = 0, flying_ = 0;
};

// Runs `frame` once per iteration on a mid-round arena, replacing the arena outside the timed
// region once half of its props are gone. `frame` returns the time it wants counted.
// The median and the 90th percentile of single frames, beside the mean the table shows: frames in
// which a broken prop's navigation tiles are rebuilt cost several times the others.
void ReportSpread(benchmark::State& state, std::vector<double> us) {
    if (us.empty()) return;
    auto at = [&](double q) {
        auto it = us.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(us.size() - 1));
        std::nth_element(us.begin(), it, us.end());
        return *it;
    };
    state.counters["frame_p50_us"] = at(0.5);
    state.counters["frame_p90_us"] = at(0.9);
}

template <typename Make, typename FrameFn>
Arena::Play RunRounds(benchmark::State& state, Make&& make, FrameFn&& frame, int sampleEvery) {
    Arena::Play play;
    std::vector<double> times;
    auto arena = make();
    if (!arena->error().empty()) {
        state.SkipWithError(arena->error().c_str());
        return play;
    }
    std::int64_t n = 0;
    for (auto _ : state) {
        if (!arena->midRound()) {
            play.Add(*arena);
            arena.reset();
            arena = make();
        }
        const double us = frame(*arena);
        times.push_back(us);
        state.SetIterationTime(us * 1e-6);
        if (++n % sampleEvery == 0) arena->Sample();
    }
    play.Add(*arena);
    ReportSpread(state, std::move(times));
    return play;
}

// One Engine::Frame of the arena, in microseconds.
double TimedFrame(Arena& arena) {
    const auto t0 = Clock::now();
    arena.Frame();
    return Micros(Clock::now() - t0);
}

void ArenaFrame(benchmark::State& state) {
    const ArenaLayout layout(80, 6);
    const Arena::Play play = RunRounds(
        state, [&] { return std::make_unique<Arena>(layout); }, TimedFrame, 10);
    play.Report(state);
    state.counters["goal_us"] = 100;
    state.SetLabel("80 props, 6 fighters, one Engine::Frame(1/60); goal <= 100 us");
}
BENCHMARK(ArenaFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// --- the raw libraries ---------------------------------------------------------------------------

// Bullet's collision pools as PhysicsWorld sizes them.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

// A copy of one of the shapes the arena's colliders make (boxes, spheres, capsules, compounds of
// them); null for any other.
std::unique_ptr<btCollisionShape> CloneShape(
    const btCollisionShape& s, std::vector<std::unique_ptr<btCollisionShape>>& parts) {
    switch (s.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const auto& box = static_cast<const btBoxShape&>(s);
            auto copy = std::make_unique<btBoxShape>(box.getHalfExtentsWithMargin());
            copy->setMargin(box.getMargin());
            return copy;
        }
        case SPHERE_SHAPE_PROXYTYPE:
            return std::make_unique<btSphereShape>(
                static_cast<const btSphereShape&>(s).getRadius());
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(s);
            const float r = capsule.getRadius(), h = 2 * capsule.getHalfHeight();
            std::unique_ptr<btCapsuleShape> copy;
            if (capsule.getUpAxis() == 0)
                copy = std::make_unique<btCapsuleShapeX>(r, h);
            else if (capsule.getUpAxis() == 2)
                copy = std::make_unique<btCapsuleShapeZ>(r, h);
            else
                copy = std::make_unique<btCapsuleShape>(r, h);
            copy->setMargin(capsule.getMargin());
            return copy;
        }
        case COMPOUND_SHAPE_PROXYTYPE: {
            const auto& compound = static_cast<const btCompoundShape&>(s);
            auto copy = std::make_unique<btCompoundShape>();
            for (int i = 0; i < compound.getNumChildShapes(); ++i) {
                auto child = CloneShape(*compound.getChildShape(i), parts);
                if (!child) return nullptr;
                copy->addChildShape(compound.getChildTransform(i), child.get());
                parts.push_back(std::move(child));
            }
            return copy;
        }
        default:
            return nullptr;
    }
}

// What the pair rules need to know of one side (docs/physics.md): its object, the body it belongs
// to, trigger or not, dynamic or not.
struct Side {
    const void* object = nullptr;
    const void* body = nullptr;
    bool trigger = false;
    bool dynamic = false;
    // The engine's collider left the world during its step's reports, which drops its overlaps
    // from the step's list: the mirror leaves them out of its count too.
    bool left = false;
};

Side SideOf(const btCollisionObject& co) {
    Side s;
    if (const btRigidBody* asBody = btRigidBody::upcast(&co)) {
        const auto* rb = static_cast<const Rigidbody*>(asBody->getUserPointer());
        s.object = &rb->object();
        s.body = rb;
        s.dynamic = !rb->isKinematic;
    } else {
        const auto* c = static_cast<const Collider*>(co.getUserPointer());
        s.object = &c->object();
        s.body = c->attachedRigidbody();
        s.trigger = (co.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
    }
    return s;
}

// The frame's Bullet steps and crowd update with Bullet and DetourCrowd alone, on a mirror of the
// arena. The mirror follows the engine's world: at every fixed step it holds the same collision
// objects (copies of their shapes, their broadphase groups and masks, their flags) and moves the
// fighters' bodies and triggers and the flying coins to the poses the engine's step used. Its
// agents are the fighters' agents, on the same Detour mesh, walking to the destinations the
// fighters' chase logic gave theirs.
class RawLibraries {
public:
    struct Filter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
                !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
                return false;
            const Side& a = Of(p0);
            const Side& b = Of(p1);
            if (a.object == b.object || (a.body && a.body == b.body)) return false;
            return a.trigger || b.trigger || a.dynamic || b.dynamic;
        }
        static const Side& Of(btBroadphaseProxy* p) {
            return *static_cast<const Side*>(
                static_cast<const btCollisionObject*>(p->m_clientObject)->getUserPointer());
        }
    };

    // Trigger pairs get the overlap test alone, part by part for compounds; solid pairs take
    // Bullet's own path.
    struct Dispatcher : btCollisionDispatcher {
        std::int64_t overlaps = 0;
        explicit Dispatcher(btCollisionConfiguration* c) : btCollisionDispatcher(c) {
            setNearCallback(&Near);
        }
        static bool Overlap(const btCollisionObject& a, const btCollisionObject& b) {
            auto parts = [](const btCollisionObject& co, auto&& visit) {
                const btCollisionShape& shape = *co.getCollisionShape();
                if (!shape.isCompound()) return visit(shape, co.getWorldTransform());
                const auto& compound = static_cast<const btCompoundShape&>(shape);
                for (int i = 0; i < compound.getNumChildShapes(); ++i)
                    if (visit(*compound.getChildShape(i),
                              co.getWorldTransform() * compound.getChildTransform(i)))
                        return true;
                return false;
            };
            return parts(a, [&](const btCollisionShape& sa, const btTransform& ta) {
                return parts(b, [&](const btCollisionShape& sb, const btTransform& tb) {
                    return ShapesOverlap(sa, ta, sb, tb);
                });
            });
        }
        static void Near(btBroadphasePair& pair, btCollisionDispatcher& d,
                         const btDispatcherInfo& info) {
            const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
            const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
            if (!Filter::Of(pair.m_pProxy0).trigger && !Filter::Of(pair.m_pProxy1).trigger)
                return defaultNearCallback(pair, d, info);
            if (d.needsCollision(a, b) && Overlap(*a, *b) && !Filter::Of(pair.m_pProxy0).left &&
                !Filter::Of(pair.m_pProxy1).left)
                ++static_cast<Dispatcher&>(d).overlaps;
        }
    };

    // The mirror of one of the engine's collision objects, made while that one is alive.
    struct Entry {
        Side side;
        std::vector<std::unique_ptr<btCollisionShape>> parts;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionObject> co;
        const btCollisionShape* oursShape = nullptr;
        int group = 0, mask = 0, flags = 0;
        bool body = false;
        btTransform noted;  // the engine's pose last noted
        bool inWorld = false;
        std::int64_t seen = 0;
    };

    // One collision object of the engine's world at the start of a step.
    struct Member {
        const btCollisionObject* ours = nullptr;
        std::shared_ptr<Entry> entry;  // its mirror
        int proxy = 0;                 // the broadphase's id of the engine's object
        btTransform pose;
        bool moving = false;  // placed somewhere else than at the step before
        bool left = false;    // gone after the step (its reports took it out)
    };
    // What the engine's world did in one step, for the mirror to do the same.
    struct Step {
        std::vector<Member> members;
        int pairs = 0;
        std::int64_t overlaps = 0;
    };

    // Frame systems around the physics world's step: the first runs before it and notes what is
    // in the world, the second after it and notes where the moving things stood and what the
    // step found. Their time is taken out of the engine's frame.
    struct BeforeStep : FrameSystem {
        RawLibraries* raw = nullptr;
        void PhysicsStep(Engine& engine, float) override {
            const auto t0 = Clock::now();
            raw->NoteMembers(engine);
            raw->hookTime_ += Clock::now() - t0;
        }
    };
    struct AfterStep : FrameSystem {
        RawLibraries* raw = nullptr;
        void PhysicsStep(Engine& engine, float) override {
            const auto t0 = Clock::now();
            raw->NoteResults();
            raw->hookTime_ += Clock::now() - t0;
        }
    };

    struct Agent {
        const NavMeshAgent* ours = nullptr;  // the engine's, lives as long as it
        int slot = -1;
        bool going = false;
        bool close = false;  // in the last 3 m of its path: no velocity sampling round the edges
        Vec3 target{0.0f};
        Vec3 position{0.0f};  // written out as the game's transforms would be
    };

    RawLibraries() { broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&filter_); }
    ~RawLibraries() {
        for (const auto& entry : inWorld_) world_.removeCollisionObject(entry->co.get());
        if (crowd_) dtFreeCrowd(crowd_);
        if (query_) dtFreeNavMeshQuery(query_);
        if (mesh_) dtFreeNavMesh(mesh_);
    }

    // Before the scene loads: the notes go on either side of the physics world's step, which is
    // made here (it would be made by the first collider that joins, with the same settings).
    void AddSystems(Engine& engine) {
        engine.AddSystem<BeforeStep>().raw = this;
        physics_ = &PhysicsWorld::Of(engine);
        engine.AddSystem<AfterStep>().raw = this;
        world_.setForceUpdateAllAabbs(false);
        const PhysicsSettings settings =
            PhysicsSettings::Load(engine.assetRoot() / "settings" / "physics.json");
        world_.setGravity(btVector3(settings.gravity.x, settings.gravity.y, settings.gravity.z));
    }
    // The crowd, once the round has started.
    std::string AddCrowd(Engine& engine) {
        NavigationWorld& nav = NavigationWorld::Of(engine);
        if (!nav.mesh()) return "no navigation mesh";
        navMesh_ = nav.mesh();
        if (std::string e = CopyMesh(); !e.empty()) return e;
        crowd_ = dtAllocCrowd();
        query_ = dtAllocNavMeshQuery();
        crowd_->init(NavigationWorld::kCrowdCapacity, NavCrowd::kMaxAgentRadius, mesh_);
        query_->init(mesh_, 2048);
        filter_nav_.setIncludeFlags(kNavWalkableFlag);
        filter_nav_.setExcludeFlags(kNavBlockedFlag);
        *crowd_->getEditableFilter(0) = filter_nav_;
        for (int i = 0; i < 4; ++i) {
            static constexpr unsigned char kPresets[4][3] = {
                {5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
            dtObstacleAvoidanceParams p = *crowd_->getObstacleAvoidanceParams(i);
            p.velBias = 0.5f;
            p.adaptiveDivs = kPresets[i][0];
            p.adaptiveRings = kPresets[i][1];
            p.adaptiveDepth = kPresets[i][2];
            crowd_->setObstacleAvoidanceParams(i, &p);
        }
        for (Ai* fighter : engine.FindAll<Ai>()) {
            const auto* agent = fighter->object().GetComponent<NavMeshAgent>();
            if (!agent || !agent->isOnNavMesh()) return "a fighter is off the mesh";
            agents_.push_back({agent});
            if (!Place(agents_.back(), agent->object().position()))
                return "a fighter's place is off the raw crowd's mesh";
        }
        return {};
    }

    // The engine's frame, less the time of the notes taken at its steps [us].
    double OursFrame(Arena& arena) {
        hookTime_ = {};
        const auto t0 = Clock::now();
        arena.Frame();
        return Micros(Clock::now() - t0 - hookTime_);
    }

    // The same frame with the raw libraries [us]. Bringing the mirror's members up to date (new
    // and gone objects) is left out of the time; placing the moving ones, the steps, the crowd's
    // requests and update and the agents' positions are in it.
    double RawFrame() {
        lastSteps_ = static_cast<int>(steps_.size());
        Clock::duration time{};
        if (crowd_) {
            UpdateRequests();
            const auto t0 = Clock::now();
            const int switched = SwitchFlags();
            StepCrowd(switched > 0);
            time += Clock::now() - t0;
            const std::int64_t ours = navMesh_->polygonsSwitched();
            if (ours - oursSwitched_ != switched) ++switchMismatches_;
            oursSwitched_ = ours;
            switched_ += switched;
        }
        for (const Step& step : steps_) {
            Follow(step);
            const auto t1 = Clock::now();
            for (const Member& m : step.members)
                if (m.moving) {
                    btCollisionObject& co = *m.entry->co;
                    co.setWorldTransform(m.pose);
                    if (!co.isActive()) world_.updateSingleAabb(&co);  // the step does the rest
                }
            dispatcher_.overlaps = 0;
            world_.stepSimulation(kFixed, 0);
            time += Clock::now() - t1;
            ++stepsCompared_;
            pairsOurs_ += step.pairs;
            pairsRaw_ += broadphase_.getOverlappingPairCache()->getNumOverlappingPairs();
            overlapsOurs_ += step.overlaps;
            overlapsRaw_ += dispatcher_.overlaps;
            if (step.overlaps != dispatcher_.overlaps) ++overlapMismatches_;
        }
        steps_.clear();
        if (crowd_) CompareAgents();
        return Micros(time);
    }

    struct Figures {
        std::int64_t steps = 0, pairsOurs = 0, pairsRaw = 0, overlapsOurs = 0, overlapsRaw = 0,
                     overlapMismatches = 0, agentFrames = 0, walkingMismatches = 0, objects = 0,
                     replaced = 0, switched = 0, switchMismatches = 0;
        float maxApart = 0.0f;
    };
    Figures figures() const {
        return {stepsCompared_, pairsOurs_,         pairsRaw_,
                overlapsOurs_,  overlapsRaw_,       overlapMismatches_,
                agentFrames_,   walkingMismatches_, static_cast<std::int64_t>(inWorld_.size()),
                replaced_,      switched_,          switchMismatches_,
                maxApart_};
    }

private:
    static constexpr float kFixed = 0.02f;

    void NoteMembers(Engine&) {
        Step& step = steps_.emplace_back();
        const btCollisionObjectArray& objects = physics_->bullet().getCollisionObjectArray();
        step.members.reserve(static_cast<std::size_t>(objects.size()));
        for (int i = 0; i < objects.size(); ++i) {
            const btCollisionObject* co = objects[i];
            auto& entry = entries_[co];
            if (!entry || !Same(*entry, *co)) entry = Mirror(*co);
            step.members.push_back(
                {co, entry, co->getBroadphaseHandle()->m_uniqueId, entry->noted, false});
        }
    }
    // Where the step put the moving things (poses of objects that left during the step's reports
    // stay as noted before it), and what it found.
    void NoteResults() {
        if (steps_.empty()) return;
        Step& step = steps_.back();
        const btCollisionObjectArray& objects = physics_->bullet().getCollisionObjectArray();
        present_.clear();
        for (int i = 0; i < objects.size(); ++i)
            present_.emplace(objects[i], objects[i]->getBroadphaseHandle()->m_uniqueId);
        for (Member& m : step.members) {
            const auto it = present_.find(m.ours);
            m.left = it == present_.end() || it->second != m.proxy;
            if (m.left || m.ours->getCollisionShape() != m.entry->oursShape) continue;
            const btTransform& pose = m.ours->getWorldTransform();
            if (pose == m.entry->noted) continue;
            m.moving = true;
            m.pose = pose;
            m.entry->noted = pose;
        }
        step.pairs = physics_->bullet().getPairCache()->getNumOverlappingPairs();
        step.overlaps = static_cast<std::int64_t>(physics_->touchingPairs());
    }

    // Whether a mirror is still that of the engine's object at this address (a freed object's
    // address can come back for another).
    static bool Same(const Entry& e, const btCollisionObject& co) {
        const Side s = SideOf(co);
        const btBroadphaseProxy* ours = co.getBroadphaseHandle();
        return e.oursShape == co.getCollisionShape() && e.side.object == s.object &&
               e.side.body == s.body && e.side.trigger == s.trigger &&
               e.side.dynamic == s.dynamic && ours->m_collisionFilterGroup == e.group &&
               ours->m_collisionFilterMask == e.mask && co.getCollisionFlags() == e.flags;
    }

    // A raw object for one of the engine's, made while the engine's is alive.
    std::shared_ptr<Entry> Mirror(const btCollisionObject& co) {
        auto entry = std::make_shared<Entry>();
        entry->side = SideOf(co);
        entry->oursShape = co.getCollisionShape();
        entry->shape = CloneShape(*co.getCollisionShape(), entry->parts);
        if (!entry->shape) {
            error_ = fmt::format("shape type {} is not mirrored",
                                 co.getCollisionShape()->getShapeType());
            entry->shape = std::make_unique<btSphereShape>(0.01f);
        }
        const btBroadphaseProxy* proxy = co.getBroadphaseHandle();
        entry->group = proxy->m_collisionFilterGroup;
        entry->mask = proxy->m_collisionFilterMask;
        entry->flags = co.getCollisionFlags();
        if (const btRigidBody* ours = btRigidBody::upcast(&co)) {
            entry->body = true;
            if (!ours->isStaticOrKinematicObject()) error_ = "a dynamic body is not mirrored";
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, entry->shape.get());
            info.m_startWorldTransform = co.getWorldTransform();
            auto body = std::make_unique<btRigidBody>(info);
            body->setCollisionFlags(co.getCollisionFlags());
            body->setActivationState(co.getActivationState());
            body->setUserPointer(&entry->side);
            entry->co = std::move(body);
        } else {
            auto raw = std::make_unique<btCollisionObject>();
            raw->setCollisionShape(entry->shape.get());
            raw->setWorldTransform(co.getWorldTransform());
            raw->setCollisionFlags(co.getCollisionFlags());
            raw->setActivationState(co.getActivationState());
            raw->setUserPointer(&entry->side);
            entry->co = std::move(raw);
        }
        entry->noted = co.getWorldTransform();
        return entry;
    }

    // The mirror's members as the step's, joined in the order the engine's world holds them.
    void Follow(const Step& step) {
        ++generation_;
        for (const Member& m : step.members) {
            Entry& e = *m.entry;
            e.seen = generation_;
            e.side.left = m.left;
            if (e.inWorld) continue;
            if (e.body)
                world_.addRigidBody(static_cast<btRigidBody*>(e.co.get()), e.group, e.mask);
            else
                world_.addCollisionObject(e.co.get(), e.group, e.mask);
            e.inWorld = true;
            inWorld_.push_back(m.entry);
        }
        std::erase_if(inWorld_, [this](const std::shared_ptr<Entry>& e) {
            if (e->seen == generation_) return false;
            world_.removeCollisionObject(e->co.get());
            e->inWorld = false;
            return true;
        });
        // Mirrors of objects gone from the engine's world are forgotten.
        std::erase_if(entries_, [this](const auto& item) { return !item.second->inWorld; });
    }

    // The engine's mesh as it stands, copied tile for tile into the same slots (so polygon
    // references agree), and which obstacles cover which of its footprint polygons: what a level
    // built with raw Recast would know (outside the time).
    std::string CopyMesh() {
        const dtNavMesh& ours = navMesh_->detour();
        mesh_ = dtAllocNavMesh();
        if (!mesh_ || dtStatusFailed(mesh_->init(ours.getParams()))) return "no raw mesh";
        for (int i = 0; i < ours.getMaxTiles(); ++i) {
            const dtMeshTile* tile = ours.getTile(i);
            if (!tile || !tile->header) continue;
            auto* data = static_cast<unsigned char*>(dtAlloc(tile->dataSize, DT_ALLOC_PERM));
            std::memcpy(data, tile->data, static_cast<std::size_t>(tile->dataSize));
            dtTileRef ref = 0;
            if (dtStatusFailed(mesh_->addTile(data, tile->dataSize, DT_TILE_FREE_DATA, 0, &ref)) ||
                mesh_->decodePolyIdTile(ref) != static_cast<unsigned>(i))
                return "the raw mesh's tiles do not line up with the engine's";
        }
        footprints_ = navMesh_->footprintPolygons();
        blockers_.assign(footprints_.size(), 0);
        active_.assign(navMesh_->obstacleCount(), 0);
        covers_.assign(navMesh_->obstacleCount(), {});
        for (std::size_t i = 0; i < navMesh_->obstacleCount(); ++i) {
            covers_[i] = navMesh_->obstacleFootprints(i);
            active_[i] = navMesh_->obstacleActive(i) ? 1 : 0;
            for (const int k : covers_[i]) blockers_[static_cast<std::size_t>(k)] += active_[i];
        }
        oursSwitched_ = navMesh_->polygonsSwitched();
        return {};
    }

    // Props that broke (or came back) since the last frame: the polygons no intact prop covers
    // any more open, those one covers again close. Returns how many switched.
    int SwitchFlags() {
        int switched = 0;
        for (std::size_t i = 0; i < active_.size(); ++i) {
            const char live = navMesh_->obstacleActive(i) ? 1 : 0;
            if (live == active_[i]) continue;
            active_[i] = live;
            for (const int k : covers_[i]) {
                int& n = blockers_[static_cast<std::size_t>(k)];
                n += live ? 1 : -1;
                if (n != live) continue;
                mesh_->setPolyFlags(footprints_[static_cast<std::size_t>(k)],
                                    live ? kNavWalkableFlag | kNavBlockedFlag : kNavWalkableFlag);
                ++switched;
            }
        }
        return switched;
    }

    dtCrowdAgentParams Params(const NavMeshAgent& agent, bool close) const {
        dtCrowdAgentParams p{};
        p.radius = agent.radius;
        p.height = agent.height;
        p.maxAcceleration = agent.acceleration;
        p.maxSpeed = agent.speed;
        p.collisionQueryRange = p.radius * 12;
        p.pathOptimizationRange = p.radius * 30;
        p.separationWeight = 2;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                        DT_CROWD_SEPARATION;
        if (!close && agent.avoidance != NavAvoidance::None) {
            p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
            p.obstacleAvoidanceType =
                static_cast<unsigned char>(static_cast<int>(agent.avoidance) - 1);
        }
        return p;
    }

    bool Place(Agent& a, const Vec3& at) {
        const float p[3] = {at.x, at.y, at.z}, half[3] = {1, 2, 1};
        float nearest[3];
        dtPolyRef ref = 0;
        query_->findNearestPoly(p, half, &filter_nav_, &ref, nearest);
        if (!ref) return false;
        if (a.slot >= 0) crowd_->removeAgent(a.slot);
        const dtCrowdAgentParams params = Params(*a.ours, false);
        a.slot = crowd_->addAgent(nearest, &params);
        a.going = false;
        a.close = false;
        a.position = {nearest[0], nearest[1], nearest[2]};
        return a.slot >= 0;
    }

    // Which agents walk where, as the fighters' chase logic asked this frame; one that drifted a
    // metre from its fighter is put back where the fighter is (outside the time).
    void UpdateRequests() {
        wanted_.assign(agents_.size(), 0);
        for (std::size_t i = 0; i < agents_.size(); ++i) {
            Agent& a = agents_[i];
            const NavMeshAgent& ours = *a.ours;
            if (glm::distance(a.position, ours.object().position()) > 1.0f) {
                Place(a, ours.object().position());
                ++replaced_;
            }
            wanted_[i] = ours.hasDestination() && !ours.isStopped && !ours.arrived();
        }
    }

    // Polygons switched under a broken prop (`replan`): every walking agent asks for a fresh path.
    void StepCrowd(bool replan) {
        for (std::size_t i = 0; i < agents_.size(); ++i) {
            Agent& a = agents_[i];
            const NavMeshAgent& ours = *a.ours;
            if (wanted_[i] && (!a.going || replan || ours.destination() != a.target)) {
                const Vec3 d = ours.destination();
                const float p[3] = {d.x, d.y, d.z}, half[3] = {5, 4, 5};
                float nearest[3];
                dtPolyRef ref = 0;
                query_->findNearestPoly(p, half, &filter_nav_, &ref, nearest);
                a.going = ref && crowd_->requestMoveTarget(a.slot, ref, nearest);
                a.target = d;
            } else if (!wanted_[i] && a.going) {
                crowd_->resetMoveTarget(a.slot);
                dtCrowdAgent* ag = crowd_->getEditableAgent(a.slot);
                dtVset(ag->vel, 0, 0, 0);
                dtVset(ag->nvel, 0, 0, 0);
                dtVset(ag->dvel, 0, 0, 0);
                a.going = false;
            }
            const float left =
                a.going ? NavCrowd::RemainingDistance(*crowd_->getEditableAgent(a.slot)) : -1;
            const bool close = left >= 0 && left < 3.0f;
            if (close != a.close) {
                a.close = close;
                const dtCrowdAgentParams p = Params(ours, close);
                crowd_->updateAgentParameters(a.slot, &p);
            }
        }
        crowd_->update(static_cast<float>(kFrame), nullptr);
        for (Agent& a : agents_) {
            const dtCrowdAgent* ag = crowd_->getAgent(a.slot);
            a.position = {ag->npos[0], ag->npos[1], ag->npos[2]};
        }
    }

    void CompareAgents() {
        ++agentFrames_;
        int oursWalking = 0, rawWalking = 0;
        for (std::size_t i = 0; i < agents_.size(); ++i) {
            oursWalking += wanted_[i];
            rawWalking += agents_[i].going ? 1 : 0;
            maxApart_ = std::max(maxApart_, glm::distance(agents_[i].position,
                                                          agents_[i].ours->object().position()));
        }
        if (oursWalking != rawWalking) ++walkingMismatches_;
    }

    PhysicsWorld* physics_ = nullptr;  // the engine's
    NavMesh* navMesh_ = nullptr;       // the engine's (which props are intact)
    btDefaultCollisionConfiguration config_{PoolSizes()};
    Dispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    Filter filter_;
    std::unordered_map<const btCollisionObject*, std::shared_ptr<Entry>> entries_;
    std::vector<std::shared_ptr<Entry>> inWorld_;
    std::int64_t generation_ = 0;
    std::unordered_map<const btCollisionObject*, int> present_;  // with their broadphase ids
    std::vector<Step> steps_;
    Clock::duration hookTime_{};

    dtNavMesh* mesh_ = nullptr;  // the copy
    std::vector<dtPolyRef> footprints_;
    std::vector<int> blockers_;            // per footprint polygon: intact props covering it
    std::vector<std::vector<int>> covers_;  // per prop: its footprint polygons
    std::vector<char> active_;              // per prop: intact, as last seen
    std::int64_t oursSwitched_ = 0, switched_ = 0, switchMismatches_ = 0;
    dtCrowd* crowd_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtQueryFilter filter_nav_;
    std::vector<Agent> agents_;
    std::vector<char> wanted_;

    std::string error_;
    std::int64_t stepsCompared_ = 0, pairsOurs_ = 0, pairsRaw_ = 0, overlapsOurs_ = 0,
                 overlapsRaw_ = 0, overlapMismatches_ = 0, agentFrames_ = 0, walkingMismatches_ = 0,
                 replaced_ = 0;
    float maxApart_ = 0.0f;

public:
    const std::string& error() const { return error_; }
    int lastSteps() const { return lastSteps_; }

private:
    int lastSteps_ = 0;
};

// One run: each frame the engine's, then the raw libraries' for the same frame; a fresh arena
// (and mirror) once half the props are broken.
struct ArenaWithMirror {
    std::unique_ptr<RawLibraries> raw = std::make_unique<RawLibraries>();
    std::unique_ptr<Arena> arena;
    std::string error;

    explicit ArenaWithMirror(const ArenaLayout& layout) {
        arena = std::make_unique<Arena>(
            layout, [this](Engine& e) { raw->AddSystems(e); }, false);
        error = arena->error();
        if (error.empty()) error = raw->AddCrowd(arena->engine());
        if (!error.empty()) return;
        raw->RawFrame();  // the steps of the loading frames
        while (arena->warmingUp()) {
            raw->OursFrame(*arena);
            raw->RawFrame();
        }
    }
    ~ArenaWithMirror() {
        arena.reset();  // the mirror reads the engine's mesh until the engine goes
        raw.reset();
    }
};

void ArenaFrameRawLibraries(benchmark::State& state) {
    const ArenaLayout layout(80, 6);
    auto pair = std::make_unique<ArenaWithMirror>(layout);
    if (!pair->error.empty()) return state.SkipWithError(pair->error.c_str());
    double oursUs = 0, rawUs = 0;
    RawLibraries::Figures total;
    Arena::Play play;
    auto add = [&](const RawLibraries::Figures& f) {
        total.steps += f.steps;
        total.pairsOurs += f.pairsOurs;
        total.pairsRaw += f.pairsRaw;
        total.overlapsOurs += f.overlapsOurs;
        total.overlapsRaw += f.overlapsRaw;
        total.overlapMismatches += f.overlapMismatches;
        total.agentFrames += f.agentFrames;
        total.walkingMismatches += f.walkingMismatches;
        total.replaced += f.replaced;
        total.switched += f.switched;
        total.switchMismatches += f.switchMismatches;
        total.objects = std::max(total.objects, f.objects);
        total.maxApart = std::max(total.maxApart, f.maxApart);
    };
    std::int64_t frames = 0, steps = 0;
    std::vector<double> times;
    for (auto _ : state) {
        if (!pair->arena->midRound()) {
            add(pair->raw->figures());
            play.Add(*pair->arena);
            pair.reset();
            pair = std::make_unique<ArenaWithMirror>(layout);
            if (!pair->error.empty()) return state.SkipWithError(pair->error.c_str());
        }
        const double ours = pair->raw->OursFrame(*pair->arena);
        const double raw = pair->raw->RawFrame();
        steps += pair->raw->lastSteps();
        times.push_back(ours);
        oursUs += ours;
        rawUs += raw;
        state.SetIterationTime((ours + raw) * 1e-6);
        if (++frames % 10 == 0) pair->arena->Sample();
    }
    add(pair->raw->figures());
    play.Add(*pair->arena);
    if (!pair->raw->error().empty()) return state.SkipWithError(pair->raw->error().c_str());
    // The same work: every step found the same trigger overlaps, every frame switched as many
    // polygons on both meshes, and the agents walked when the fighters' agents did.
    if (total.overlapMismatches > 0 || total.switchMismatches > 0 ||
        total.walkingMismatches > total.agentFrames / 100) {
        const std::string e = fmt::format(
            "the two sides differ: overlaps in {} of {} steps ({} ours, {} raw), polygons "
            "switched in {} frames, walking agents in {} of {} frames",
            total.overlapMismatches, total.steps, total.overlapsOurs, total.overlapsRaw,
            total.switchMismatches, total.walkingMismatches, total.agentFrames);
        return state.SkipWithError(e.c_str());
    }
    ReportSpread(state, std::move(times));  // of our frames
    state.counters["ours_us"] = oursUs / static_cast<double>(frames);
    state.counters["raw_us"] = rawUs / static_cast<double>(frames);
    state.counters["ratio"] = oursUs / rawUs;
    state.counters["goal_ratio"] = 1.3;
    state.counters["steps_per_frame"] = static_cast<double>(steps) / static_cast<double>(frames);
    state.counters["pairs_ours"] =
        static_cast<double>(total.pairsOurs) / static_cast<double>(total.steps);
    state.counters["pairs_raw"] =
        static_cast<double>(total.pairsRaw) / static_cast<double>(total.steps);
    state.counters["overlaps"] =
        static_cast<double>(total.overlapsOurs) / static_cast<double>(total.steps);
    state.counters["objects"] = static_cast<double>(total.objects);
    state.counters["agents_replaced"] = static_cast<double>(total.replaced);
    state.counters["polys_switched_per_frame"] =
        static_cast<double>(total.switched) / static_cast<double>(frames);
    state.counters["max_apart"] = total.maxApart;
    play.Report(state);
    state.SetLabel(
        "time: ours + raw; ratio = ours frame / raw Bullet steps + polygon flags + DetourCrowd "
        "update");
}
BENCHMARK(ArenaFrameRawLibraries)->UseManualTime()->Unit(benchmark::kMicrosecond);

// --- scaling -------------------------------------------------------------------------------------

void ArenaFrameScaling(benchmark::State& state) {
    const ArenaLayout layout(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const Arena::Play play = RunRounds(
        state, [&] { return std::make_unique<Arena>(layout); }, TimedFrame, 10);
    play.Report(state);
    state.counters["floor_m"] = layout.width();
    state.counters["goal_us"] = 8000;
    state.SetLabel(fmt::format("{} props, {} fighters; goal <= 8 ms at 4000 props, 64 fighters",
                               layout.props, layout.fighters));
}
BENCHMARK(ArenaFrameScaling)
    ->ArgsProduct({{80, 800, 4000}, {6, 24, 64}})
    ->ArgNames({"props", "fighters"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// --- the shipped levels' navigation meshes
// --------------------------------------------------------

using test::ShippedLevels;

// Arg: level index (sorted by name); arg 2: 1 = built afresh, 0 = copied from this run's cache.
void ArenaNavMeshBuild(benchmark::State& state) {
    static const bool registered = [] {
        RegisterGameTypes();
        return true;
    }();
    (void)registered;
    const std::vector<std::string> levels = ShippedLevels();
    const auto index = static_cast<std::size_t>(state.range(0));
    const bool fresh = state.range(1) != 0;
    if (index >= levels.size()) return state.SkipWithError("no such level");
    StaticState::ResetAll();
    NavMeshCache::Global().Clear();
    {
        Engine engine;  // the game's own asset folder: nothing is written
        auto prefab = engine.prefabs().Load("levels/" + levels[index]);
        if (!prefab) return state.SkipWithError(prefab.error().c_str());
        SceneObject& level = engine.Instantiate(**prefab);  // activated: the surface builds
        engine.Frame(kFrame);
        NavMeshSurface* surface = level.GetComponent<NavMeshSurface>();
        NavMesh* mesh = NavigationWorld::Of(engine).mesh();
        if (!surface || !surface->built() || !mesh)
            return state.SkipWithError(
                ("no mesh: " + (surface ? surface->lastError() : "")).c_str());
        for (auto _ : state) {
            if (fresh) {
                state.PauseTiming();
                NavMeshCache::Global().Clear();
                state.ResumeTiming();
            }
            if (!surface->Build()) return state.SkipWithError(surface->lastError().c_str());
        }
        mesh = NavigationWorld::Of(engine).mesh();
        if (fresh == mesh->loadedFromCache())
            return state.SkipWithError("the mesh did not come from where it should");
        state.counters["tiles"] = mesh->tileCount();
        state.counters["polys"] = mesh->polygonCount();
        state.counters["obstacles"] = static_cast<double>(mesh->obstacleCount());
    }
    StaticState::ResetAll();
    if (fresh) state.counters["goal_ms"] = 10;
    state.SetLabel(fmt::format("{}, {}", levels[index], fresh ? "built" : "from this run's cache"));
}
BENCHMARK(ArenaNavMeshBuild)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1, 0}})
    ->ArgNames({"level", "fresh"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
