// The floor ring around the player's fighter: it fills with the charge, shows when the tornado
// can start, pulses once it is full (still, only bright, with reduced motion) and empties when
// the tornado is spent.
#include <gtest/gtest.h>

#include <cmath>

#include "fighters/UnltimateIndicator.h"
#include "support/TestWorld.h"

namespace ps {
namespace {

TEST(ChargeRingTest, FillsWithTheChargeAndPulsesOnlyWhenReady) {
    test::TestWorld world;
    UnltimateIndicator& indicator = world.Add<UnltimateIndicator>("Indicator");
    world.Step();
    EXPECT_EQ(indicator.Ring(0.0, false).fill, 0.0f);

    struct Case {
        float charge, fill;
        bool startable;
    };
    for (const Case c : {Case{20, 0.2f, false}, Case{50, 0.5f, true}, Case{90, 0.9f, true},
                         Case{250, 1.0f, true}, Case{-5, 0.0f, false}, Case{NAN, 0.0f, false}}) {
        SCOPED_TRACE(c.charge);
        indicator.UpdateSize(c.charge, false);
        const UnltimateIndicator::ChargeRing ring = indicator.Ring(0.3, false);
        EXPECT_FLOAT_EQ(ring.fill, c.fill);
        EXPECT_EQ(ring.startable, c.startable);
        EXPECT_FALSE(ring.ready);
        EXPECT_EQ(ring.scale, 1.0f);  // no pulse before it is full
    }

    indicator.UpdateSize(100, true);
    float smallest = 10.0f, largest = 0.0f;
    for (double t = 0.0; t < 1.0; t += 0.01) {
        const UnltimateIndicator::ChargeRing ring = indicator.Ring(t, false);
        ASSERT_TRUE(ring.ready);
        smallest = std::min(smallest, ring.scale);
        largest = std::max(largest, ring.scale);
        const UnltimateIndicator::ChargeRing still = indicator.Ring(t, true);
        EXPECT_EQ(still.scale, 1.0f);
        EXPECT_EQ(still.glow, 1.0f);
    }
    EXPECT_NEAR(smallest, 1.0f, 0.01f);
    EXPECT_NEAR(largest, 1.0f + UnltimateIndicator::kPulseScale, 0.01f);
    // Long into a session the pulse still has its shape.
    EXPECT_LE(indicator.Ring(1e7 + 0.37, false).scale, 1.0f + UnltimateIndicator::kPulseScale);
    // Later reports of a full charge keep it ready (the complete event comes once).
    indicator.UpdateSize(100, false);
    EXPECT_TRUE(indicator.Ring(0.0, false).ready);

    indicator.ResetIndicator();  // the tornado is spent
    const UnltimateIndicator::ChargeRing spent = indicator.Ring(0.0, false);
    EXPECT_FALSE(spent.ready);
    EXPECT_EQ(spent.fill, 0.0f);
}

}  // namespace
}  // namespace ps
