/*
 * Checks the easing curves, which map a time fraction from 0 to 1 to a progress value, at their
 * ends, outside their range and at chosen points within it.
 */
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ps {
namespace {

TEST(Ease, EveryCurveMeetsItsEndsExactlyAndWithoutAJump) {
    for (int i = 0; i < kEaseCount; ++i) {
        const Ease ease = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(EaseName(ease)));
        EXPECT_EQ(Evaluate(ease, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(ease, 1.0f), 1.0f);
        EXPECT_EQ(Evaluate(ease, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(ease, 1.5f), 1.0f);
        // NaN counts as the start, so a bad time can't spread into the animated value.
        EXPECT_EQ(Evaluate(ease, std::nanf("")), 0.0f);
        // The exact ends could hold through clamping alone. Sampling just inside them shows that
        // the curve itself arrives there.
        EXPECT_NEAR(Evaluate(ease, 1e-6f), 0.0f, 0.01f);
        EXPECT_NEAR(Evaluate(ease, 1.0f - 1e-6f), 1.0f, 0.01f);
        EXPECT_EQ(EaseFromName(EaseName(ease)), ease);
    }
    // An unknown name gives an empty result and not a default curve.
    EXPECT_FALSE(EaseFromName("Wobbly").has_value());
}

TEST(Ease, HalfTimeValues) {
    EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InOutCubic, 0.5f), 0.5f);
    // The exponential curves are rescaled to meet their ends: (2^-5 - 2^-10) / (1 - 2^-10).
    EXPECT_NEAR(Evaluate(Ease::InExpo, 0.5f), (0.03125 - 0.0009765625) / (1 - 0.0009765625),
                1e-6);
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);  // Back dips below the start
}

}  // namespace
}  // namespace ps
