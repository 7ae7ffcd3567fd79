// The pilot's drag on the stick, read back the way the player's input reads the stick.
#include <gtest/gtest.h>

#include "game/Autopilot.h"

namespace ps {
namespace {

// Where the player walks for a stick deflection: the stick's (x, 0, y) turned by the camera, flat
// (as PlayerInputs reads it).
Vec3 WalkFor(const Quat& camera, Vec2 axes) {
    Vec3 direction = camera * Vec3(axes.x, 0.0f, axes.y);
    direction.y = 0.0f;
    return direction;
}

// The game's follow camera looks down at 50 degrees; the drag must still walk the player where
// the pilot wants, in every direction and for any turn of the camera.
TEST(AutopilotTest, TheDragWalksThePlayerAlongTheWishWhateverTheCamerasPitch) {
    for (const Vec3 euler :
         {Vec3(50, 0, 0), Vec3(0, 0, 0), Vec3(80, 0, 0), Vec3(35, 120, 0), Vec3(60, -45, 0)}) {
        const Quat camera = EulerDegrees(euler);
        for (int degrees = 0; degrees < 360; degrees += 15) {
            SCOPED_TRACE(::testing::Message()
                         << "camera " << euler.x << "/" << euler.y << ", wish at " << degrees);
            const float a = glm::radians(static_cast<float>(degrees));
            const Vec3 wish(std::sin(a), 0.0f, std::cos(a));
            const Vec2 axes = Autopilot::StickAxes(camera, wish);
            EXPECT_NEAR(glm::length(axes), 0.9f, 1e-4f);
            const Vec3 walk = glm::normalize(WalkFor(camera, axes));
            EXPECT_GT(glm::dot(walk, wish), std::cos(glm::radians(0.5f)))
                << "walks toward " << walk.x << ", " << walk.z;
        }
    }
}

TEST(AutopilotTest, NoWishLeavesTheStickCentred) {
    EXPECT_EQ(Autopilot::StickAxes(EulerDegrees(Vec3(50, 0, 0)), Vec3(0.0f)), Vec2(0.0f));
    EXPECT_EQ(Autopilot::StickAxes(EulerDegrees(Vec3(50, 0, 0)), Vec3(0, 3, 0)), Vec2(0.0f))
        << "straight up is no way to walk";
}

}  // namespace
}  // namespace ps
