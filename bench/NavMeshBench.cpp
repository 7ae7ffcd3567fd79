// Navigation figures on a 50 x 50 m arena (a floor box, four walls, 40 or 80 props: turned
// crates, balls and standing barrels, seeded):
//   - building the mesh when the level is activated, one tile or tiles of 12 m (the default, 48
//     cells of 0.25 m), by partition; goal <= 10 ms for 40 props;
//   - loading the same mesh already baked (its tiles copied back in, as from this run's cache
//     or an asset baked ahead of time), the alternative to building at activation;
//   - one prop breaking (its collider switched off): the flags of the polygons it covered;
//   - one crowd update with 6 / 24 / 64 agents through NavigationWorld, next to raw DetourCrowd
//     calls doing the same work (same mesh, same agents, same destinations, positions written
//     out); goal ours <= 1.3x raw.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <memory>
#include <vector>

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "platform/core/Random.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Layers.h"

using namespace ps;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// One prop or wall of the arena, as data both the scene and the raw geometry are made from.
struct Item {
    enum Kind { Box, Ball, Barrel } kind = Box;
    Vec3 position{0.0f};
    float yaw = 0.0f;  // degrees
    Vec3 size{1.0f};   // box edges; x = radius and y = height for balls and barrels
};

std::vector<Item> ArenaItems(int props) {
    std::vector<Item> items = {
        {Item::Box, {0, 1, 24.75f}, 0, {50, 2, 0.5f}},
        {Item::Box, {0, 1, -24.75f}, 0, {50, 2, 0.5f}},
        {Item::Box, {24.75f, 1, 0}, 0, {0.5f, 2, 50}},
        {Item::Box, {-24.75f, 1, 0}, 0, {0.5f, 2, 50}},
    };
    Random random(7);
    const int columns = 8;
    const int rows = (props + columns - 1) / columns;
    for (int i = 0; i < props; ++i) {
        const float cellX = 44.0f / columns, cellZ = 44.0f / rows;
        const float x = -22.0f + cellX * (i % columns + random.Range(0.25f, 0.75f));
        const float z = -22.0f + cellZ * (i / columns + random.Range(0.25f, 0.75f));
        switch (i % 3) {
            case 0: {
                const float s = random.Range(0.8f, 2.0f);
                items.push_back(
                    {Item::Box, {x, s * 0.5f, z}, random.Range(0.0f, 90.0f), {s, s, s}});
                break;
            }
            case 1:
                items.push_back({Item::Ball, {x, 0.5f, z}, 0, {0.5f, 0, 0}});
                break;
            default:
                items.push_back({Item::Barrel, {x, 0.6f, z}, 0, {0.4f, 1.2f, 0}});
                break;
        }
    }
    return items;
}

NavGeometry ArenaGeometry(int props) {
    NavGeometry g;
    g.floors.push_back({{0, -0.5f, 0}, IdentityQuat(), {25, 0.5f, 25}});
    for (const Item& item : ArenaItems(props)) {
        switch (item.kind) {
            case Item::Box:
                g.obstacles.push_back(ObstacleFromBox(
                    {item.position, EulerDegrees({0, item.yaw, 0}), item.size * 0.5f}));
                break;
            case Item::Ball:
                g.obstacles.push_back(ObstacleFromSphere(item.position, item.size.x));
                break;
            case Item::Barrel: {
                const Vec3 half{0, item.size.y * 0.5f - item.size.x, 0};
                g.obstacles.push_back(
                    ObstacleFromCapsule(item.position - half, item.position + half, item.size.x));
                break;
            }
        }
    }
    return g;
}

NavMeshSettings Settings(int tileSize, NavPartition partition) {
    NavMeshSettings s;
    s.tileSize = tileSize;
    s.partition = partition;
    return s;
}

const char* PartitionName(NavPartition p) {
    return p == NavPartition::Watershed  ? "watershed"
           : p == NavPartition::Monotone ? "monotone"
                                         : "layers";
}

// Args: props, tile size in cells, partition.
void NavMeshBuildArena(benchmark::State& state) {
    const NavGeometry geometry = ArenaGeometry(static_cast<int>(state.range(0)));
    const NavMeshSettings settings =
        Settings(static_cast<int>(state.range(1)), static_cast<NavPartition>(state.range(2)));
    int tiles = 0, polys = 0;
    for (auto _ : state) {
        auto mesh = NavMesh::Build(geometry, settings);
        if (!mesh) {
            state.SkipWithError(mesh.error().c_str());
            return;
        }
        tiles = (*mesh)->tileCount();
        polys = (*mesh)->polygonCount();
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["tiles"] = tiles;
    state.counters["polys"] = polys;
    state.counters["goal_ms"] = 10;
    state.SetLabel(fmt::format("{} props, tiles of {} cells, {}", state.range(0), state.range(1),
                               PartitionName(settings.partition)));
}
BENCHMARK(NavMeshBuildArena)
    ->ArgsProduct({{40, 80}, {256, 48}, {0, 1, 2}})
    ->Args({40, 64, 1})
    ->Args({40, 32, 1})
    ->Unit(benchmark::kMillisecond);

// Loading the mesh baked earlier instead of building it: what activation costs when the tiles
// are at hand (this run's cache of built meshes; an asset baked ahead of time would be read into
// the same copies): the input compared, the tiles copied in, the query made.
void NavMeshLoadBaked(benchmark::State& state) {
    const NavGeometry geometry = ArenaGeometry(static_cast<int>(state.range(0)));
    const NavMeshSettings settings =
        Settings(static_cast<int>(state.range(1)), NavPartition::Monotone);
    NavMeshCache cache;
    auto first = NavMesh::Build(geometry, settings, &cache);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto mesh = NavMesh::Build(geometry, settings, &cache);
        if (!mesh || !(*mesh)->loadedFromCache()) {
            state.SkipWithError("the baked tiles were not used");
            return;
        }
        benchmark::DoNotOptimize(mesh);
    }
    for (const auto& tile : *cache.Find(NavMeshCache::KeyOf(geometry, settings)))
        bytes += tile.data.size();
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetLabel(fmt::format("{} props, tiles of {} cells (reference: NavMeshBuildArena)",
                               state.range(0), state.range(1)));
}
BENCHMARK(NavMeshLoadBaked)->ArgsProduct({{40, 80}, {256, 48}})->Unit(benchmark::kMicrosecond);

// A prop breaks: its obstacle goes and the polygons it alone covered open (then it comes back,
// so every iteration does the same work; the figure is per switch).
void NavMeshBreakProp(benchmark::State& state) {
    const NavGeometry geometry = ArenaGeometry(40);
    auto mesh = NavMesh::Build(geometry,
                               Settings(static_cast<int>(state.range(0)), NavPartition::Monotone));
    if (!mesh) return state.SkipWithError(mesh.error().c_str());
    NavMesh& nav = **mesh;
    const std::size_t prop = 4 + 13;  // a crate in the middle of the arena
    int polygons = 0;
    bool on = true;
    for (auto _ : state) {
        on = !on;
        polygons = nav.SetObstacleActive(prop, on);
    }
    if (polygons == 0) return state.SkipWithError("the prop switched no polygon");
    state.counters["polygons_per_switch"] = polygons;
    state.SetLabel(fmt::format("tiles of {} cells", state.range(0)));
}
BENCHMARK(NavMeshBreakProp)->Arg(256)->Arg(48)->Unit(benchmark::kNanosecond);

// --- crowd: ours and raw ----------------------------------------------------------------------

Vec3 Destination(Random& random) {
    return {random.Range(-22.0f, 22.0f), 0.0f, random.Range(-22.0f, 22.0f)};
}
// Start points on the mesh, 2.5 m apart, the same for both crowds.
const std::vector<Vec3>& Starts() {
    static const std::vector<Vec3> starts = [] {
        std::vector<Vec3> out;
        auto mesh = NavMesh::Build(ArenaGeometry(40), NavMeshSettings{});
        for (float z = -21.0f; z < 21.0f; z += 2.5f)
            for (float x = -21.0f; x < 21.0f; x += 2.5f)
                if ((*mesh)->Covers({x, 0, z}, 0.5f)) out.push_back({x, 0, z});
        return out;
    }();
    return starts;
}
Vec3 Start(int i) {
    return Starts().at(static_cast<std::size_t>(i));
}

// The arena as scene objects with colliders, a NavMeshSurface and N agents; each frame runs the
// navigation phase of the engine frame alone (the physics world is not stepped).
struct EngineCrowd {
    Engine engine;
    NavigationWorld* world = nullptr;
    std::vector<NavMeshAgent*> agents;
    Random random{11};

    explicit EngineCrowd(int count) {
        SceneObject& floor = engine.CreateObject("Floor");
        floor.SetLayer(*Layers::NameToLayer("Ground"));
        floor.SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().size = {50, 1, 50};
        for (const Item& item : ArenaItems(40)) {
            SceneObject& o = engine.CreateObject("Prop");
            o.SetPosition(item.position);
            o.SetRotation(EulerDegrees({0, item.yaw, 0}));
            if (item.kind == Item::Box) {
                o.AddComponent<BoxCollider>().size = item.size;
            } else if (item.kind == Item::Ball) {
                o.AddComponent<SphereCollider>().radius = item.size.x;
            } else {
                auto& c = o.AddComponent<CapsuleCollider>();
                c.radius = item.size.x;
                c.height = item.size.y;
            }
        }
        engine.CreateObject("Level").AddComponent<NavMeshSurface>();
        world = &NavigationWorld::Of(engine);
        for (int i = 0; i < count; ++i) {
            SceneObject& o = engine.CreateObject("Agent");
            o.SetPosition(Start(i));
            NavMeshAgent& agent = o.AddComponent<NavMeshAgent>();
            agent.updateRotation = false;
            agent.SetDestination(Destination(random));
            agents.push_back(&agent);
        }
    }
    void Step() {
        engine.time().BeginFrame(kFrame);
        world->BeforePhysics(engine);
        for (NavMeshAgent* agent : agents)
            if (agent->arrived()) agent->SetDestination(Destination(random));
    }
};

// The same crowd with DetourCrowd alone: what a hand-written integration would do each frame
// (final-approach settings, update, arrival check, new destination, positions written to the
// game's transforms).
struct RawCrowd {
    std::unique_ptr<NavMesh> mesh;
    dtCrowd* crowd = dtAllocCrowd();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    dtQueryFilter filter;
    dtCrowdAgentParams params{};
    std::vector<int> slots;
    std::vector<char> going;
    std::vector<char> near;       // in the last 3 m of a path: no velocity sampling round the edges
    std::vector<Vec3> positions;  // the game's transforms
    Random random{11};

    explicit RawCrowd(int count) {
        mesh = std::move(*NavMesh::Build(ArenaGeometry(40), NavMeshSettings{}));
        crowd->init(NavigationWorld::kCrowdCapacity, NavCrowd::kMaxAgentRadius, &mesh->detour());
        query->init(&mesh->detour(), 2048);
        filter.setIncludeFlags(kNavWalkableFlag);
        filter.setExcludeFlags(kNavBlockedFlag);
        crowd->getEditableFilter(0)->setIncludeFlags(kNavWalkableFlag);
        crowd->getEditableFilter(0)->setExcludeFlags(kNavBlockedFlag);
        for (int i = 0; i < 4; ++i) {
            static constexpr unsigned char kPresets[4][3] = {
                {5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
            dtObstacleAvoidanceParams p = *crowd->getObstacleAvoidanceParams(i);
            p.velBias = 0.5f;
            p.adaptiveDivs = kPresets[i][0];
            p.adaptiveRings = kPresets[i][1];
            p.adaptiveDepth = kPresets[i][2];
            crowd->setObstacleAvoidanceParams(i, &p);
        }
        dtCrowdAgentParams& ap = params;
        ap.radius = 0.4f;
        ap.height = 1.8f;
        ap.maxAcceleration = 8.0f;
        ap.maxSpeed = 3.5f;
        ap.collisionQueryRange = ap.radius * 12;
        ap.pathOptimizationRange = ap.radius * 30;
        ap.separationWeight = 2;
        ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                         DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION | DT_CROWD_OBSTACLE_AVOIDANCE;
        ap.obstacleAvoidanceType = 1;
        const float half[3] = {1, 2, 1};
        for (int i = 0; i < count; ++i) {
            const Vec3 s = Start(i);
            float p[3] = {s.x, s.y, s.z}, nearest[3];
            dtPolyRef ref = 0;
            query->findNearestPoly(p, half, &filter, &ref, nearest);
            slots.push_back(crowd->addAgent(nearest, &ap));
            positions.push_back({nearest[0], nearest[1], nearest[2]});
            going.push_back(0);
            near.push_back(0);
            Go(i);
        }
    }
    ~RawCrowd() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
    }
    void Go(int i) {
        const Vec3 d = Destination(random);
        const float p[3] = {d.x, d.y, d.z}, half[3] = {5, 4, 5};
        float nearest[3];
        dtPolyRef ref = 0;
        query->findNearestPoly(p, half, &filter, &ref, nearest);
        going[i] = ref && crowd->requestMoveTarget(slots[i], ref, nearest);
    }
    void Step() {
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const float left =
                going[i] ? NavCrowd::RemainingDistance(*crowd->getEditableAgent(slots[i])) : -1;
            const char close = left >= 0 && left < 3.0f;
            if (close == near[i]) continue;
            near[i] = close;
            dtCrowdAgentParams p = params;
            if (close) {
                p.updateFlags &= ~DT_CROWD_OBSTACLE_AVOIDANCE;
                p.obstacleAvoidanceType = 0;
            }
            crowd->updateAgentParameters(slots[i], &p);
        }
        crowd->update(kFrame, nullptr);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            dtCrowdAgent* ag = crowd->getEditableAgent(slots[i]);
            if (going[i]) {
                const float left = NavCrowd::RemainingDistance(*ag);
                if (left >= 0 && left <= 0.05f) {
                    crowd->resetMoveTarget(slots[i]);
                    dtVset(ag->vel, 0, 0, 0);
                    dtVset(ag->nvel, 0, 0, 0);
                    dtVset(ag->dvel, 0, 0, 0);
                    going[i] = 0;
                }
            }
            positions[i] = {ag->npos[0], ag->npos[1], ag->npos[2]};
        }
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (!going[i]) Go(static_cast<int>(i));
    }
};

void NavCrowdUpdate(benchmark::State& state) {
    EngineCrowd crowd(static_cast<int>(state.range(0)));
    for (auto _ : state) crowd.Step();
    state.SetLabel(fmt::format("{} agents through NavigationWorld", state.range(0)));
}
BENCHMARK(NavCrowdUpdate)->Arg(6)->Arg(24)->Arg(64)->Unit(benchmark::kMicrosecond);

void RawDetourCrowdUpdate(benchmark::State& state) {
    RawCrowd crowd(static_cast<int>(state.range(0)));
    for (auto _ : state) crowd.Step();
    state.SetLabel(fmt::format("{} agents, raw DetourCrowd (reference)", state.range(0)));
}
BENCHMARK(RawDetourCrowdUpdate)->Arg(6)->Arg(24)->Arg(64)->Unit(benchmark::kMicrosecond);

// Both crowds stepped alternately in one loop, so machine noise hits them alike; the two
// simulations stay identical (max_apart is the largest distance between matching agents).
void NavCrowdVersusRaw(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    EngineCrowd ours(count);
    RawCrowd raw(count);
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, rawTime{};
    std::int64_t frames = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours.Step();
        const auto t1 = Clock::now();
        raw.Step();
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        rawTime += t2 - t1;
        ++frames;
    }
    float apart = 0.0f;
    for (int i = 0; i < count; ++i)
        apart =
            std::max(apart, glm::distance(ours.agents[i]->object().position(), raw.positions[i]));
    const double oursUs = std::chrono::duration<double, std::micro>(oursTime).count() / frames;
    const double rawUs = std::chrono::duration<double, std::micro>(rawTime).count() / frames;
    state.counters["ours_us"] = oursUs;
    state.counters["raw_us"] = rawUs;
    state.counters["ratio"] = oursUs / rawUs;
    state.counters["max_apart"] = apart;
    state.counters["goal_ratio"] = 1.3;
    state.SetLabel(fmt::format("{} agents: ours / raw DetourCrowd per frame; goal <= 1.3", count));
}
BENCHMARK(NavCrowdVersusRaw)->Arg(6)->Arg(24)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
