// Seedable random numbers that repeat bit for bit on every platform: a PCG32 engine with our own
// distributions (the standard library's distributions differ between implementations).
// One process-wide instance (Random::Global) serves game code; systems may own their own.
// StaticState::ResetAll seeds the global one with 1 again.
// Main thread only.
#pragma once

#include <cstdint>

#include <pcg_random.hpp>

namespace ps {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }

    void Seed(std::uint64_t seed) { engine_.seed(seed, kStream); }

    std::uint32_t NextU32() { return engine_(); }

    // Uniform integer in [min, max). Returns min when the range is empty (max <= min).
    int Range(int min, int max);

    // Uniform float in [0, 1).
    float Value() { return static_cast<float>(engine_() >> 8) * (1.0f / 16777216.0f); }

    // Uniform float in [min, max].
    float Range(float min, float max) { return min + (max - min) * Value(); }

    // The process-wide generator; the program seeds it from --seed.
    static Random& Global();

private:
    static constexpr std::uint64_t kStream = 0x5bd1e995u;
    pcg32 engine_;
};

}  // namespace ps
