#include "platform/particles/ParticleSimulation.h"

#include "platform/particles/ParticleRandom.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace ps {
namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr double kRateSlack = 1e-3;  // [particles]

// Shortest rotation taking +Y onto `to` (unit length), including the opposite direction.
Quat RotationFromUp(const Vec3& to) {
    const Vec3 up(0.0f, 1.0f, 0.0f);
    const float d = glm::dot(up, to);
    if (d > 0.999999f) return IdentityQuat();
    if (d < -0.999999f) return glm::angleAxis(glm::pi<float>(), Vec3(1.0f, 0.0f, 0.0f));
    return glm::angleAxis(std::acos(d), glm::normalize(glm::cross(up, to)));
}

}  // namespace

ParticleSimulation::ParticleSimulation(ParticleEmitterConfig config, std::uint64_t seed)
    : config_(std::move(config)) {
    assert(config_.duration > 0.0f && config_.lifetime.min > 0.0f &&
           config_.lifetime.min <= config_.lifetime.max && "config not validated");
    coneRotation_ = RotationFromUp(config_.direction);
    coneCosMin_ = std::cos(glm::radians(std::clamp(config_.coneAngleDegrees, 0.0f, 180.0f)));
    const std::size_t capacity = config_.maxParticles;
    positions_.resize(capacity);
    velocities_.resize(capacity);
    ages_.resize(capacity);
    lifetimes_.resize(capacity);
    sizes_.resize(capacity);
    colors_.resize(capacity);
    Seed(seed);
    if (config_.playOnAwake) Play();
}

void ParticleSimulation::Seed(std::uint64_t seed) { rng_.seed(seed); }

void ParticleSimulation::Play() {
    if (playing_) return;
    playing_ = true;
    cycleTime_ = 0.0;
    playTime_ = 0.0;
    rateEmitted_ = 0;
}

void ParticleSimulation::Stop(bool clear) {
    playing_ = false;
    if (clear) count_ = 0;
}

Vec3 ParticleSimulation::WorldPosition(std::size_t i) const {
    assert(i < count_);
    if (config_.space == SimulationSpace::World) return positions_[i];
    return emitterPosition_ + emitterRotation_ * positions_[i];
}

void ParticleSimulation::Update(float dt, const Vec3& emitterPosition,
                                const Quat& emitterRotation) {
    if (!(std::isfinite(dt) && dt > 0.0f)) dt = 0.0f;
    emitterPosition_ = emitterPosition;
    emitterRotation_ = emitterRotation;

    // 1. Age and move what is alive. Gravity is a world-space acceleration.
    const Vec3 gravity = config_.space == SimulationSpace::World
                             ? config_.gravity
                             : glm::inverse(emitterRotation) * config_.gravity;
    Integrate(dt, gravity);
    if (!playing_) return;

    // 2. Rate emission runs on the time since Play: the k-th particle is due at k / rate, so a
    //    rate of r gives r particles in every second, whatever the frame times. A time within a
    //    thousandth of an interval past a due time counts as before it: frame times summed in
    //    floats land a hair either side of a whole second, and must not add a particle.
    const double duration = config_.duration;
    const double before = playTime_;
    playTime_ += dt;
    const double rateEnd = config_.looping ? playTime_ : std::min(playTime_, duration);
    if (config_.rateOverTime > 0.0f && rateEnd > before) {
        const double dueReal = rateEnd * config_.rateOverTime - kRateSlack;
        const auto due = dueReal > 0.0 ? static_cast<std::uint64_t>(std::ceil(dueReal)) : 0u;
        if (due > rateEmitted_) Emit(due - rateEmitted_, emitterPosition, emitterRotation);
        rateEmitted_ = std::max(rateEmitted_, due);
    }

    // 3. Bursts fire when the cycle time passes them. A hitch longer than a whole cycle skips
    //    the cycles in between instead of emitting all of them at once.
    double remaining = dt;
    if (config_.looping && remaining > 2.0 * duration) {
        remaining -= (std::floor(remaining / duration) - 1.0) * duration;
    }
    for (;;) {
        const double from = cycleTime_;
        const double to = from + remaining;
        if (to < duration) {
            EmitBursts(from, to, emitterPosition, emitterRotation);
            cycleTime_ = to;
            break;
        }
        EmitBursts(from, duration, emitterPosition, emitterRotation);
        remaining = to - duration;
        if (!config_.looping) {
            cycleTime_ = duration;
            playing_ = false;
            break;
        }
        cycleTime_ = 0.0;
    }
}

void ParticleSimulation::Integrate(float dt, const Vec3& gravity) {
    const Vec3 dv = gravity * dt;
    const float startSize = config_.startSize;
    const float sizeDelta = config_.endSize - config_.startSize;
    const Color startColor = config_.startColor;
    const Color colorDelta = config_.endColor - config_.startColor;
    std::size_t i = 0;
    while (i < count_) {
        const float age = ages_[i] + dt;
        if (age >= lifetimes_[i]) {
            Remove(i);  // the last particle moves into i; look at i again
            continue;
        }
        ages_[i] = age;
        velocities_[i] += dv;
        positions_[i] += velocities_[i] * dt;
        const float life = age / lifetimes_[i];
        sizes_[i] = startSize + sizeDelta * life;
        colors_[i] = startColor + colorDelta * life;
        ++i;
    }
}

void ParticleSimulation::Remove(std::size_t i) {
    const std::size_t last = --count_;
    if (i == last) return;
    positions_[i] = positions_[last];
    velocities_[i] = velocities_[last];
    ages_[i] = ages_[last];
    lifetimes_[i] = lifetimes_[last];
    sizes_[i] = sizes_[last];
    colors_[i] = colors_[last];
}

// Bursts whose time lies in [from, to) of the current cycle.
void ParticleSimulation::EmitBursts(double from, double to, const Vec3& position,
                                    const Quat& rotation) {
    if (!(to > from)) return;
    for (const ParticleBurst& burst : config_.bursts) {
        if (burst.time >= from && burst.time < to) Emit(burst.count, position, rotation);
    }
}

// Particles beyond maxParticles are dropped, not queued.
void ParticleSimulation::Emit(std::uint64_t n, const Vec3& position, const Quat& rotation) {
    const std::uint64_t room = config_.maxParticles - count_;
    for (std::uint64_t k = std::min(n, room); k > 0; --k) Spawn(position, rotation);
}

void ParticleSimulation::Spawn(const Vec3& position, const Quat& rotation) {
    // Always four draws in this order, so the stream (and the result) only depends on the seed.
    const float lifetime = RandomRange(rng_, config_.lifetime.min, config_.lifetime.max);
    const float speed = RandomRange(rng_, config_.startSpeed.min, config_.startSpeed.max);
    const float cosTheta = RandomRange(rng_, 1.0f, coneCosMin_);  // uniform over the cone's cap
    const float phi = RandomUnitFloat(rng_) * kTwoPi;
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const Vec3 local =
        coneRotation_ * Vec3(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));

    const std::size_t i = count_++;
    if (config_.space == SimulationSpace::World) {
        positions_[i] = position;
        velocities_[i] = rotation * local * speed;
    } else {
        positions_[i] = Vec3(0.0f);
        velocities_[i] = local * speed;
    }
    ages_[i] = 0.0f;
    lifetimes_[i] = lifetime;
    sizes_[i] = config_.startSize;
    colors_[i] = config_.startColor;
}

}  // namespace ps
