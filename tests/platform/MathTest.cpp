/*
 * Checks that EulerDegrees with a 90-degree yaw carries +Z onto +X.
 */
#include "platform/core/Math.h"

#include <gtest/gtest.h>

TEST(Math, EulerDegreesTurnsAboutY) {
    const ps::Vec3 forward = ps::EulerDegrees({0, 90, 0}) * ps::Vec3(0, 0, 1);
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-5f);
}
