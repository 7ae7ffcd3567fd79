// Particle emitter settings: what to emit (bursts, rate), how particles start (lifetime, speed,
// cone) and how they change over life (gravity, size, colour). A default-constructed config is
// valid; JSON fields that are absent keep these defaults.
// Life cycle: a plain value, copied into each ParticleSimulation. Threading: a value.
#pragma once

#include "platform/core/Math.h"

#include <nlohmann/json_fwd.hpp>
#include <tl/expected.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace ps {

struct ParticleBurst {
    float time = 0.0f;         // [s] into each cycle, [Limit: 0 <= time < duration]
    std::uint32_t count = 0;   // particles emitted at once [Limit: <= 100000]
};

struct FloatRange {
    float min = 0.0f;
    float max = 0.0f;
};

enum class SimulationSpace : std::uint8_t {
    World,  // particles stay where they were emitted when the emitter moves
    Local,  // particles move with the emitter; positions are relative to it
};

struct ParticleEmitterConfig {
    std::vector<ParticleBurst> bursts;       // [Limit: <= 256 bursts]
    float rateOverTime = 10.0f;              // [particles/s] continuous emission, [0, 100000]
    float duration = 5.0f;                   // [s] one cycle, (0, 3600]
    bool looping = true;                     // restart the cycle (and its bursts) at its end
    FloatRange lifetime{5.0f, 5.0f};         // [s] a particle's life, picked at emission, (0, 3600]
    FloatRange startSpeed{5.0f, 5.0f};       // [m/s] [0, 10000]
    float coneAngleDegrees = 25.0f;          // [deg] half-angle around `direction`, [0, 180]
    Vec3 direction{0.0f, 1.0f, 0.0f};        // emitter space, unit length (the emitter's up)
    Vec3 gravity{0.0f, 0.0f, 0.0f};          // [m/s^2] world space, each axis [-10000, 10000]
    float startSize = 1.0f;                  // [m] quad size at birth, [0, 10000]
    float endSize = 1.0f;                    // [m] at death; linear over life, [0, 10000]
    Color startColor{1.0f, 1.0f, 1.0f, 1.0f};  // each channel 0..1
    Color endColor{1.0f, 1.0f, 1.0f, 1.0f};    // linear over life
    std::uint32_t maxParticles = 1000;       // live particles at most [Limit: <= 100000]
    bool playOnAwake = true;                 // a new simulation starts playing at once
    SimulationSpace space = SimulationSpace::World;

    // Reads a JSON object. Every field is optional. Numbers must be finite and within the limits
    // above; "lifetime" and "startSpeed" take a number or [min, max]; "gravity" takes [x, y, z]
    // or a number that multiplies standard gravity (9.81 m/s^2 down, [Limit: -1000..1000]);
    // colours take [r, g, b] or [r, g, b, a]; "simulationSpace" is "world" or "local";
    // "coneAngle" is in degrees; bursts are [{"time": s, "count": n}, ...]. Unknown fields are
    // errors (they are usually typos). The error names the field; the caller adds the file.
    static tl::expected<ParticleEmitterConfig, std::string> FromJson(const nlohmann::json& json);
};

}  // namespace ps
