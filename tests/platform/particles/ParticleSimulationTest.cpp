/*
 * Drives ParticleSimulation directly with chosen time steps, without an engine or scene, and reads
 * back its counts, ages, positions, sizes and colours. Tests start from a config that emits
 * nothing and add only the emission they measure, so each expected count can be worked out by
 * hand. The last test pins down the random numbers that make a seed repeatable.
 */
#include "platform/particles/ParticleSimulation.h"

#include "platform/particles/ParticleRandom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ps {
namespace {

// A config that emits nothing unless a test asks for it, and whose particles live long.
ParticleEmitterConfig Quiet() {
    // Lifetimes of 100 s keep deaths out of the counts in tests that run for a few seconds.
    // Looping keeps its default, so a test that needs a single cycle must switch it off.
    ParticleEmitterConfig c;
    c.rateOverTime = 0.0f;
    c.lifetime = {100.0f, 100.0f};
    c.duration = 1.0f;
    return c;
}

void Advance(ParticleSimulation& sim, int frames, float dt, const Vec3& at = Vec3(0.0f),
         const Quat& rotation = IdentityQuat()) {
    for (int i = 0; i < frames; ++i) sim.Update(dt, at, rotation);
}

TEST(ParticleSimulation, BurstEmitsItsCountAtOnceCappedByMaxParticles) {
    ParticleEmitterConfig c = Quiet();
    c.bursts = {{0.0f, 30}, {0.5f, 30}};
    c.maxParticles = 40;
    ParticleSimulation sim(c);
    Advance(sim, 1, 0.01f);
    EXPECT_EQ(sim.Count(), 30u);
    // These steps take the clock from 0.01 to 0.51 s, past the second burst. 30 + 30 would make
    // 60, but only 10 places are left under the cap of 40.
    Advance(sim, 50, 0.01f);
    EXPECT_EQ(sim.Count(), 40u);  // the second burst is cut at the cap, not queued
}

TEST(ParticleSimulation, RateEmitsExactlyThatManyPerSecond) {
    ParticleEmitterConfig c = Quiet();
    c.rateOverTime = 10.0f;
    c.duration = 5.0f;
    // The first particle is due at time 0 and the next every 0.1 s, so those due from 0 to 0.9 s
    // make ten. The step of 0.033 rounds to 30 frames, or 0.99 s, and must give ten too.
    for (float dt : {0.01f, 1.0f / 60.0f, 0.1f, 0.033f}) {
        ParticleSimulation sim(c);
        Advance(sim, static_cast<int>(std::lround(1.0f / dt)), dt);
        EXPECT_EQ(sim.Count(), 10u) << "dt " << dt;
    }
}

TEST(ParticleSimulation, ParticlesDieAtTheirLifetime) {
    ParticleEmitterConfig c = Quiet();
    c.bursts = {{0.0f, 5}};
    c.lifetime = {0.5f, 0.5f};
    c.looping = false;
    ParticleSimulation sim(c);
    Advance(sim, 1, 0.25f);  // emitted with age 0
    Advance(sim, 1, 0.25f);
    EXPECT_EQ(sim.Count(), 5u);
    EXPECT_FLOAT_EQ(sim.Ages()[0], 0.25f);
    Advance(sim, 1, 0.25f);  // age reaches 0.5
    EXPECT_EQ(sim.Count(), 0u);
    // Takes the clock from 0.75 s to 1.75 s, beyond the 1 s cycle, so neither emission nor
    // particles remain to keep the simulation alive.
    Advance(sim, 4, 0.25f);
    EXPECT_FALSE(sim.IsAlive());
}

TEST(ParticleSimulation, GravityPullsDownInWorldAndLocalSpace) {
    for (SimulationSpace space : {SimulationSpace::World, SimulationSpace::Local}) {
        ParticleEmitterConfig c = Quiet();
        c.bursts = {{0.0f, 3}};
        c.startSpeed = {0.0f, 0.0f};
        c.gravity = Vec3(0.0f, -10.0f, 0.0f);
        c.space = space;
        c.looping = false;
        ParticleSimulation sim(c);
        const Vec3 at(1.0f, 5.0f, 2.0f);
        // The emitter is turned over so that gravity wrongly applied in its own frame would push
        // the particles up. World-space and local-space runs must land at the same world position.
        const Quat upsideDown = EulerDegrees({180.0f, 0.0f, 0.0f});
        Advance(sim, 11, 0.1f, at, upsideDown);  // 1 s of fall after the emitting frame
        ASSERT_EQ(sim.Count(), 3u);
        const Vec3 p = sim.WorldPosition(0);
        EXPECT_NEAR(p.x, 1.0f, 1e-4f);
        EXPECT_NEAR(p.z, 2.0f, 1e-4f);
        EXPECT_NEAR(p.y, 5.0f - 5.5f, 1e-3f);  // semi-implicit Euler: 10 * (0.1^2) * (1+..+10)
    }
}

TEST(ParticleSimulation, SizeAndColourAtHalfLife) {
    ParticleEmitterConfig c = Quiet();
    c.bursts = {{0.0f, 1}};
    c.lifetime = {1.0f, 1.0f};
    c.startSize = 1.0f;
    c.endSize = 3.0f;
    c.startColor = Color(1, 0, 0, 1);
    c.endColor = Color(0, 0, 1, 0);
    ParticleSimulation sim(c);
    Advance(sim, 1, 0.01f);
    EXPECT_EQ(sim.Sizes()[0], 1.0f);
    // The particle had age 0 after the emitting step, so this brings it to exactly 0.5 of its 1 s
    // life, where size is 1 + (3 - 1) * 0.5 = 2.
    Advance(sim, 1, 0.5f);
    EXPECT_FLOAT_EQ(sim.Sizes()[0], 2.0f);
    const Color half = sim.Colors()[0];
    EXPECT_FLOAT_EQ(half.r, 0.5f);
    EXPECT_FLOAT_EQ(half.b, 0.5f);
    EXPECT_FLOAT_EQ(half.a, 0.5f);
}

TEST(ParticleSimulation, NonLoopingStopsEmittingAfterDuration) {
    ParticleEmitterConfig c = Quiet();
    c.rateOverTime = 10.0f;
    c.looping = false;
    c.bursts = {{0.9f, 3}};
    ParticleSimulation sim(c);
    Advance(sim, 6, 0.25f);  // 1.5 s
    EXPECT_FALSE(sim.IsPlaying());
    EXPECT_TRUE(sim.IsAlive());
    // Ten particles from the rate over the 1 s duration plus three from the burst at 0.9 s; the
    // last half second adds none.
    EXPECT_EQ(sim.Count(), 13u);
    sim.Stop(true);
    EXPECT_FALSE(sim.IsAlive());
    sim.Play();
    Advance(sim, 1, 0.25f);
    // The new cycle has run 0.25 s, so the particles due at 0, 0.1 and 0.2 s are out.
    EXPECT_EQ(sim.Count(), 3u);  // a fresh cycle: rate restarts at particle 0
}

TEST(ParticleSimulation, LoopingRepeatsBurstsEveryCycle) {
    ParticleEmitterConfig c = Quiet();
    c.bursts = {{0.0f, 2}, {0.5f, 5}};
    ParticleSimulation sim(c);
    Advance(sim, 11, 0.25f);  // 2.75 s: cycles at 0, 1, 2
    // Bursts of 2 fell at 0, 1 and 2 s and bursts of 5 at 0.5, 1.5 and 2.5 s, giving 21.
    EXPECT_EQ(sim.Count(), 3u * 2u + 3u * 5u);
    EXPECT_TRUE(sim.IsPlaying());
    sim.Update(100.0f, Vec3(0.0f), IdentityQuat());  // a long hitch does not flood
    // Replaying all 100 missed cycles would emit about 700 particles. The bound allows two cycles'
    // worth, 21 + 14 = 35.
    EXPECT_LE(sim.Count(), 21u + 2u * 7u);
}

TEST(ParticleSimulation, SameSeedSamePositionsAndEveryDirectionInsideTheCone) {
    ParticleEmitterConfig c = Quiet();
    c.rateOverTime = 200.0f;
    c.startSpeed = {1.0f, 4.0f};
    c.coneAngleDegrees = 30.0f;
    c.direction = Vec3(1.0f, 0.0f, 0.0f);
    ParticleSimulation a(c, 42), b(c, 42), other(c, 7);
    Advance(a, 30, 1.0f / 60.0f);
    Advance(b, 30, 1.0f / 60.0f);
    Advance(other, 30, 1.0f / 60.0f);
    ASSERT_EQ(a.Count(), b.Count());
    bool anyDifferent = false;
    for (std::size_t i = 0; i < a.Count(); ++i) {
        EXPECT_EQ(a.Positions()[i], b.Positions()[i]);
        anyDifferent |= a.Positions()[i] != other.Positions()[i];
        const Vec3 v = a.Velocities()[i];
        // The dot product equals the cosine of the angle only because c.direction has unit length,
        // and a minimum speed of 1 keeps normalize away from a zero vector.
        EXPECT_GE(glm::dot(glm::normalize(v), c.direction), std::cos(glm::radians(30.0f)) - 1e-5f);
    }
    EXPECT_TRUE(anyDifferent);
}

TEST(ParticleRandom, StreamIsFixedBySeedAlone) {
    // Our own distribution over pcg32: these values hold with every standard library.
    pcg32 rng(12345);
    const float first = RandomUnitFloat(rng);
    const float second = RandomRange(rng, -2.0f, 2.0f);
    pcg32 again(12345);
    EXPECT_EQ(RandomUnitFloat(again), first);
    EXPECT_EQ(RandomRange(again, -2.0f, 2.0f), second);
    EXPECT_GE(first, 0.0f);
    EXPECT_LT(first, 1.0f);
    // Keeps the top 24 of 32 random bits and divides by 2^24. A float holds 24 significant bits,
    // so the conversion is exact and the largest result stays below 1; using all 32 bits could
    // round up to 1.
    EXPECT_EQ(first, static_cast<float>(pcg32(12345)() >> 8) / 16777216.0f);
}

}  // namespace
}  // namespace ps
