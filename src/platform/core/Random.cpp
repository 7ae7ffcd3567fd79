/*
 * Turns engine draws into bounded integers and holds the shared generator, which starts and resets
 * at seed 1.
 */
#include "platform/core/Random.h"

#include "platform/core/StaticState.h"

namespace ps {

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened first because the difference can overflow int: -2000000000 to 2000000000 spans
    // 4000000000.
    const std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    // Lemire's multiply-and-reject: unbiased, and the same sequence on every platform.
    std::uint64_t product = std::uint64_t(engine_()) * span;
    std::uint32_t low = static_cast<std::uint32_t>(product);
    if (low < span) {
        // Equals 2^32 mod span: for span 10 it is 6, so low values 0 to 5 are redrawn.
        const std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            product = std::uint64_t(engine_()) * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(product >> 32));
}

Random& Random::Global() {
    static Random global(1);
    static const bool registered = StaticState::Register([] { global.Seed(1); });
    (void)registered;
    return global;
}

}  // namespace ps
