// Random numbers for particles: a seedable pcg32 and our own float distribution, so a seed
// gives the same particles with every standard library (the std distributions differ).
// Life cycle: plain functions over a pcg32 the caller owns. Threading: one engine per thread.
#pragma once

#include <pcg_random.hpp>

#include <cstdint>

namespace ps {

// Uniform in [0, 1): the top 24 bits of one 32-bit draw, exactly representable as a float.
inline float RandomUnitFloat(pcg32& rng) {
    return static_cast<float>(rng() >> 8) * (1.0f / 16777216.0f);
}

// Uniform in [min, max) (exactly min when min == max). One draw per call.
inline float RandomRange(pcg32& rng, float min, float max) {
    return min + (max - min) * RandomUnitFloat(rng);
}

}  // namespace ps
