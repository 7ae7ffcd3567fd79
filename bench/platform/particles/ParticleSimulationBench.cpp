#include "platform/particles/ParticleSimulation.h"

#include <benchmark/benchmark.h>

namespace ps {
namespace {

// About 1,000 live particles in steady state (500/s living 2 s), gravity, size and colour over
// life, emission and removal included. Goal: <= 20 us per frame.
void BM_ParticleSimulation_1000LiveParticlesPerFrame(benchmark::State& state) {
    ParticleEmitterConfig config;
    config.rateOverTime = 500.0f;
    config.lifetime = {1.5f, 2.5f};
    config.startSpeed = {2.0f, 6.0f};
    config.coneAngleDegrees = 40.0f;
    config.gravity = Vec3(0.0f, -9.81f, 0.0f);
    config.startSize = 0.2f;
    config.endSize = 1.0f;
    config.endColor = Color(1.0f, 0.5f, 0.0f, 0.0f);
    config.maxParticles = 1200;
    ParticleSimulation sim(config, 1);
    const float dt = 1.0f / 60.0f;
    const Vec3 at(0.0f, 1.0f, 0.0f);
    for (int i = 0; i < 300; ++i) sim.Update(dt, at, IdentityQuat());  // warm up: 5 s

    double live = 0.0;
    for (auto _ : state) {
        sim.Update(dt, at, IdentityQuat());
        live += static_cast<double>(sim.Count());
        benchmark::DoNotOptimize(sim.Positions().data());
    }
    state.counters["live_particles"] = live / static_cast<double>(state.iterations());
    state.counters["goal_us_per_frame"] = 20.0;
    state.SetLabel("goal <= 20 us per frame");
}
BENCHMARK(BM_ParticleSimulation_1000LiveParticlesPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ps
