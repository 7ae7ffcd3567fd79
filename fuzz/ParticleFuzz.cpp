// Particle emitter files (assets/effects/*.json), read through the particle runner as a
// ParticleSystem component reads them, then simulated for a second and a half on a moving,
// turning emitter.
// Properties: no crash or sanitizer report; a failed load gives an error naming the file; a
// loaded config has every number finite and within its documented limits, and its simulation
// never holds more than maxParticles particles, each with finite position, velocity, size,
// colour, age and lifetime.
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "platform/particles/ParticleEmitterConfig.h"
#include "platform/particles/ParticleSimulation.h"
#include "platform/particles/ParticleSystemRunner.h"
#include "platform/scene/Engine.h"

namespace ps::fuzz {
namespace {

constexpr const char* kFile = "effects/FuzzInput.json";
constexpr int kFrames = 90;
constexpr float kFrameTime = 1.0f / 60.0f;

struct Setup {
    ScratchDir assets{"particles"};
    std::optional<Engine> engine;
    Setup() {
        QuietLogs();
        MirrorShippedAssets(assets.path(), {"effects"});
        engine.emplace(Engine::Config{assets.path()});
    }
};

Setup& Fixed() {
    static Setup setup;
    return setup;
}

void CheckConfig(const ParticleEmitterConfig& c) {
    const auto range = [](const FloatRange& r) {
        return Finite(r.min) && Finite(r.max) && r.min <= r.max;
    };
    Require(Finite(c.rateOverTime) && c.rateOverTime >= 0.0f, "rateOverTime");
    Require(Finite(c.duration) && c.duration > 0.0f, "duration");
    Require(range(c.lifetime) && c.lifetime.min > 0.0f, "lifetime");
    Require(range(c.startSpeed) && c.startSpeed.min >= 0.0f, "startSpeed");
    Require(
        Finite(c.coneAngleDegrees) && c.coneAngleDegrees >= 0.0f && c.coneAngleDegrees <= 180.0f,
        "coneAngle");
    Require(Finite(c.direction) && std::abs(glm::length(c.direction) - 1.0f) < 1e-3f,
            "direction is not unit length");
    Require(Finite(c.gravity), "gravity is not finite");
    Require(Finite(c.startSize) && c.startSize >= 0.0f && Finite(c.endSize), "sizes");
    const auto colour = [](const Color& k) {
        return Finite(k) && k.r >= 0 && k.r <= 1 && k.g >= 0 && k.g <= 1 && k.b >= 0 && k.b <= 1 &&
               k.a >= 0 && k.a <= 1;
    };
    Require(colour(c.startColor) && colour(c.endColor), "colours outside 0..1");
    Require(c.maxParticles <= 100000, "maxParticles above its limit");
    for (const ParticleBurst& b : c.bursts)
        Require(Finite(b.time) && b.time >= 0.0f && b.time < c.duration,
                "burst time outside the cycle");
}

void Simulate(const ParticleEmitterConfig& config) {
    ParticleSimulation sim(config, 7);
    sim.Play();
    for (int frame = 0; frame < kFrames; ++frame) {
        const float t = static_cast<float>(frame) * kFrameTime;
        sim.Update(kFrameTime, Vec3(t, 0.5f * t, 0.0f), EulerDegrees(Vec3(0.0f, 90.0f * t, 0.0f)));
        const std::string at = "frame " + std::to_string(frame) + ": ";
        Require(sim.Count() <= config.maxParticles,
                [&] { return at + "more live particles than maxParticles"; });
        for (std::size_t i = 0; i < sim.Count(); ++i) {
            Require(Finite(sim.Positions()[i]) && Finite(sim.WorldPosition(i)),
                    [&] { return at + "particle position not finite"; });
            Require(Finite(sim.Velocities()[i]),
                    [&] { return at + "particle velocity not finite"; });
            Require(Finite(sim.Sizes()[i]), [&] { return at + "particle size not finite"; });
            Require(Finite(sim.Colors()[i]), [&] { return at + "particle colour not finite"; });
            Require(Finite(sim.Ages()[i]) && Finite(sim.Lifetimes()[i]),
                    [&] { return at + "particle age or lifetime not finite"; });
        }
    }
}

}  // namespace
}  // namespace ps::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ps::fuzz::Fixed();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ps::fuzz;
    Fixed().assets.Write(kFile, AsText(data, size));
    // A fresh runner per input: the runner keeps every file it has read.
    ps::ParticleSystemRunner runner(*Fixed().engine);
    const auto& config = runner.Config(kFile);
    if (!config) {
        RequireClearError(config.error(), kFile);
        return 0;
    }
    CheckConfig(*config);
    Simulate(*config);
    return 0;
}
