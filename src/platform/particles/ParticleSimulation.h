// CPU particle simulation for one emitter: emits by bursts and rate, moves particles under
// gravity, fades size and colour over life, and exposes the live particles for drawing as
// camera-facing quads. Storage is struct-of-arrays sized to maxParticles up front: no
// allocation per frame. Life cycle: built from a config and a seed, then Update once a frame
// before drawing. Threading: one thread at a time; spans are valid until the next Update/Stop.
#pragma once

#include "platform/core/Math.h"
#include "platform/particles/ParticleEmitterConfig.h"

#include <pcg_random.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace ps {

class ParticleSimulation {
public:
    explicit ParticleSimulation(ParticleEmitterConfig config, std::uint64_t seed = 0);

    // Starts a fresh cycle (bursts and rate from time 0). No effect while already playing.
    void Play();
    // Stops emitting; live particles finish their lives unless `clear` removes them now.
    void Stop(bool clear = false);
    bool IsPlaying() const { return playing_; }
    bool IsAlive() const { return playing_ || count_ > 0; }  // playing, or particles left

    // [s] ages and moves the live particles, removes those past their lifetime, then emits what
    // the cycle calls for between the previous time and now at the emitter's pose (new particles
    // start with age 0). Negative or non-finite dt counts as 0.
    void Update(float dt, const Vec3& emitterPosition, const Quat& emitterRotation);

    // Reseeds the random engine; the same seed and the same Updates give the same particles.
    void Seed(std::uint64_t seed);

    std::size_t Count() const { return count_; }
    // Live particles, in no particular order. Positions are in Space(): world coordinates, or
    // relative to the emitter's last pose for SimulationSpace::Local (see WorldPosition).
    std::span<const Vec3> Positions() const { return {positions_.data(), count_}; }
    std::span<const Vec3> Velocities() const { return {velocities_.data(), count_}; }
    std::span<const float> Sizes() const { return {sizes_.data(), count_}; }
    std::span<const Color> Colors() const { return {colors_.data(), count_}; }
    std::span<const float> Ages() const { return {ages_.data(), count_}; }          // [s]
    std::span<const float> Lifetimes() const { return {lifetimes_.data(), count_}; }  // [s]
    Vec3 WorldPosition(std::size_t i) const;

    SimulationSpace Space() const { return config_.space; }
    const ParticleEmitterConfig& Config() const { return config_; }
    // Switches looping on or off; a running cycle goes on under the new setting.
    void SetLooping(bool looping) { config_.looping = looping; }

private:
    void Integrate(float dt, const Vec3& gravity);
    void EmitBursts(double from, double to, const Vec3& position, const Quat& rotation);
    void Emit(std::uint64_t n, const Vec3& position, const Quat& rotation);
    void Spawn(const Vec3& position, const Quat& rotation);
    void Remove(std::size_t i);

    ParticleEmitterConfig config_;
    pcg32 rng_;
    Quat coneRotation_;  // emitter up -> config direction
    float coneCosMin_ = 1.0f;

    bool playing_ = false;
    double cycleTime_ = 0.0;  // [s] into the current cycle
    double playTime_ = 0.0;   // [s] since Play, for rate emission
    std::uint64_t rateEmitted_ = 0;
    Vec3 emitterPosition_{0.0f};
    Quat emitterRotation_ = IdentityQuat();

    std::size_t count_ = 0;
    std::vector<Vec3> positions_;
    std::vector<Vec3> velocities_;
    std::vector<float> ages_;
    std::vector<float> lifetimes_;
    std::vector<float> sizes_;
    std::vector<Color> colors_;
};

}  // namespace ps
