// Engine core figures: tick pass, routine resumes, delayed calls, pool vs copy, scene loading.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "arena/ObjectPooler.h"
#include "arena/RegisterArenaTypes.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Routine.h"

using namespace ps;

namespace {

class Idle : public Component {
public:
    void onTick() override {}
};

// Supplies routines that never finish, so each one started stays available to be resumed on frame
// after frame.
class Waiter : public Component {
public:
    std::uint64_t resumes = 0;
    Routine Loop() {
        for (;;) {
            co_await NextFrame();
            ++resumes;
        }
    }
};

class Payload : public Component {
public:
    float speed = 1.0f;
    std::int32_t count = 3;
    std::string label = "prop";
    Vec3 offset{0.0f};
    Ref<SceneObject> target;
    // These names are the keys by which the scene text in LoadSceneFromJson sets fields, so
    // renaming one here means changing that text too.
    static void Reflect(TypeBuilder<Payload>& t) {
        t.Field("speed", &Payload::speed);
        t.Field("count", &Payload::count);
        t.Field("label", &Payload::label);
        t.Field("offset", &Payload::offset);
        t.Field("target", &Payload::target);
    }
};

void TickPass(benchmark::State& state) {
    Engine engine;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) engine.CreateObject("O").AddComponent<Idle>();
    engine.Frame(1.0 / 60.0);  // everything begins
    // Only the tick pass is timed; creating the objects and running their first frame happen
    // before the loop.
    for (auto _ : state) engine.lifecycle().TickAll();
    // The rate flag multiplies n by the iteration count and divides by the elapsed time, and
    // kInvert turns that into seconds per component. With n = 10000, a pass of 100 us reports 10
    // ns.
    state.counters["per_component"] = benchmark::Counter(
        n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel("goal <= 15 ns per component");
}
BENCHMARK(TickPass)->Arg(10000);

// Reading a Ref: the generation check against the reference table, then the address.
void RefRead(benchmark::State& state) {
    Engine engine;
    const int n = static_cast<int>(state.range(0));
    std::vector<Ref<Idle>> refs;
    for (int i = 0; i < n; ++i) refs.emplace_back(&engine.CreateObject("O").AddComponent<Idle>());
    for (auto _ : state) {
        // DoNotOptimize forces each pointer to be produced; without it the compiler could drop
        // reads whose result is unused.
        for (const Ref<Idle>& ref : refs) benchmark::DoNotOptimize(ref.get());
    }
    state.counters["per_read"] = benchmark::Counter(
        n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel("goal <= 2 ns per read");
}
BENCHMARK(RefRead)->Arg(1000);

void RoutineResume(benchmark::State& state) {
    Engine engine;
    const int n = static_cast<int>(state.range(0));
    auto& owner = engine.CreateObject("Owner").AddComponent<Waiter>();
    // All n routines share one owner, so an iteration resumes many small coroutines rather than
    // visiting many components.
    for (int i = 0; i < n; ++i) owner.StartRoutine(owner.Loop());
    for (auto _ : state) {
        // Time is moved on by hand and only the frame waits are resumed, which keeps the rest of
        // Engine::Frame out of the figure.
        engine.time().BeginFrame(1.0 / 60.0);
        engine.routines().ResumeFrameWaits();
    }
    state.counters["per_resume"] = benchmark::Counter(
        n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel("goal <= 40 ns per resume");
}
BENCHMARK(RoutineResume)->Arg(10000);

class Pinger : public Component {
public:
    std::uint64_t pings = 0;
    void Ping() { ++pings; }
    // Invoke below looks the method up by this string, so the two spellings must match.
    static void Reflect(TypeBuilder<Pinger>& t) { t.Operation("Ping", &Pinger::Ping); }
};

// A frame in which many delayed calls fall due at once, scheduled out of due order (a wave of
// breaks each starting its own timer): scheduling them plus the frame that runs them all.
void DelayedCallsDueInOneFrame(benchmark::State& state) {
    TypeRegistry::Global().Register<Pinger>("BenchPinger");
    Engine engine;
    auto& pinger = engine.CreateObject("Pinger").AddComponent<Pinger>();
    engine.Frame(1.0 / 60.0);
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Delays run 0, 7, 14, 5 ms and so on. As 7 and 16 share no factor, every 16 calls use
        // each delay from 0 to 15 ms once. The longest is still shorter than the 16.7 ms frame
        // that follows, so all fall due in it.
        for (int i = 0; i < n; ++i) pinger.Invoke("Ping", (i * 7 % 16) * 0.001);
        engine.Frame(1.0 / 60.0);
    }
    // Exact equality catches calls that slipped to a later frame at the end as well as calls that
    // ran twice.
    if (pinger.pings != static_cast<std::uint64_t>(n) * state.iterations())
        state.SkipWithError("not every call ran in its frame");
    state.counters["per_call"] = benchmark::Counter(
        n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(DelayedCallsDueInOneFrame)->Arg(100)->Arg(5000);

// A template of five objects: a root with four children, each with a component.
SceneObject& FiveObjectTemplate(Engine& engine) {
    SceneObject& root = engine.CreateObject("Effect");
    root.AddComponent<Payload>();
    for (int i = 0; i < 4; ++i)
        engine.CreateObject("Part", &root).AddComponent<Payload>().target = &root;
    // Deactivated before any frame has run; InstantiateTemplate switches it back on, while the
    // pool benchmark leaves it off.
    root.SetActive(false);
    return root;
}

void PoolQueueAndReturn(benchmark::State& state) {
    RegisterArenaTypes();
    TypeRegistry::Global().Register<Payload>("BenchPayload");
    Engine engine;
    SceneObject& templ = FiveObjectTemplate(engine);
    auto& pooler = engine.CreateObject("Pool").AddComponent<ObjectPooler>();
    engine.Frame(1.0 / 60.0);
    // One take and return before timing, so the cost of filling an empty pool stays out of the
    // loop. The template is built with Payload components only, yet the result is dereferenced as
    // having a Poolable, so QueueObject has to provide one.
    pooler.QueueObject(&templ, {1, 0, 0}, IdentityQuat())->GetComponent<Poolable>()->ReturnToPool();
    for (auto _ : state) {
        // Each copy goes back before the next take, so no more than one is out at a time and the
        // pool need not grow.
        SceneObject* copy = pooler.QueueObject(&templ, {1, 2, 3}, IdentityQuat());
        copy->GetComponent<Poolable>()->ReturnToPool();
    }
    state.SetLabel("goal <= 300 ns per take + return, >= 50x cheaper than a copy");
}
BENCHMARK(PoolQueueAndReturn);

void InstantiateTemplate(benchmark::State& state) {
    TypeRegistry::Global().Register<Payload>("BenchPayload");
    Engine engine;
    SceneObject& templ = FiveObjectTemplate(engine);
    templ.SetActive(true);
    std::vector<SceneObject*> made;
    for (auto _ : state) {
        made.push_back(&engine.Instantiate(templ));
        // Copies are removed in batches of 1000, which bounds the live objects and spreads the
        // cost of pausing the timer. The frame after Destroy lets the engine finish the removals,
        // and the list is cleared so that no stale pointer is destroyed again.
        if (made.size() == 1000) {
            state.PauseTiming();
            for (SceneObject* o : made) engine.Destroy(*o);
            engine.Frame(1.0 / 60.0);
            made.clear();
            state.ResumeTiming();
        }
    }
    state.SetLabel("the copy the pool saves");
}
BENCHMARK(InstantiateTemplate);

void LoadSceneFromJson(benchmark::State& state) {
    TypeRegistry::Global().Register<Payload>("BenchPayload");
    const auto root = std::filesystem::temp_directory_path() / "propstorm-bench-scene";
    std::filesystem::create_directories(root / "scenes");
    {
        // The inner block closes the stream, which flushes the file to disk before the engine
        // reads it.
        std::ofstream out(root / "scenes" / "Big.json");
        out << "{\"objects\": [";
        const int n = static_cast<int>(state.range(0));
        for (int i = 0; i < n; ++i) {
            // Objects are laid out in rows of 50: i = 123 lands at x = 23, z = 2. Each target
            // names "o0", so every load also has references between objects to resolve, and the
            // first object refers to itself.
            out << (i ? "," : "") << R"({"id": "o)" << i << R"(", "name": "Prop)" << i
                << R"(", "position": [)" << i % 50 << ", 0, " << i / 50
                << R"(], "rotation": [0, 45, 0], "layer": 10, "components": [{"type": "BenchPayload", "speed": 2.5,
                   "label": "crate", "offset": [0, 1, 0], "target": "o0"}]})";
        }
        out << "]}";
    }
    Engine engine(Engine::Config{root});
    for (auto _ : state) {
        // An empty string means success; any other text is reported as the benchmark's error.
        const std::string error = engine.ValidateScene("Big");
        if (!error.empty()) state.SkipWithError(error.c_str());
    }
    state.SetLabel("goal <= 15 ms for 2,000 objects (parse + build + free)");
    // The scene folder is deleted only after the loop, since every iteration loads the scene by
    // name again.
    std::filesystem::remove_all(root);
}
BENCHMARK(LoadSceneFromJson)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
