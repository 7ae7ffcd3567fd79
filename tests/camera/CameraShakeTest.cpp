// The camera shake on the player's strikes and the reduced-motion preference that stills it, and
// the field of view the framing picks for each screen shape.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/CameraFraming.h"
#include "camera/CameraShake.h"
#include "platform/prefs/PrefsStore.h"
#include "support/LogCapture.h"

namespace ps {
namespace {

const Vec3 kRight(1, 0, 0), kUp(0, 1, 0);

float Size(const CameraShake& shake) { return glm::length(shake.Offset(kRight, kUp)); }

// The largest offset over the next `seconds`, in 1 ms steps.
float Peak(CameraShake& shake, float seconds) {
    float peak = 0.0f;
    for (float t = 0.0f; t < seconds; t += 0.001f) {
        peak = std::max(peak, Size(shake));
        shake.Advance(0.001f);
    }
    return peak;
}

TEST(CameraShakeTest, AKickJoltsTheEyeBrieflyAndSettlesWithinItsDuration) {
    CameraShake shake;
    EXPECT_EQ(Size(shake), 0.0f);
    shake.Kick();
    EXPECT_TRUE(shake.shaking());
    const float peak = Peak(shake, CameraShake::kDuration * 0.5f);
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(peak, CameraShake::kMaxAmplitude);
    shake.Advance(CameraShake::kDuration);
    EXPECT_FALSE(shake.shaking());
    EXPECT_EQ(Size(shake), 0.0f);

    // A flurry of strikes adds up to the cap, never past it; nonsense kicks and steps do nothing.
    for (int i = 0; i < 20; ++i) shake.Kick(3.0f);
    EXPECT_LE(Peak(shake, CameraShake::kDuration), CameraShake::kMaxAmplitude + 1e-6f);
    for (const float bad : {0.0f, -1.0f, NAN, INFINITY}) shake.Kick(bad);
    EXPECT_FALSE(shake.shaking());
    shake.Kick();
    shake.Advance(NAN);
    shake.Advance(-1.0f);
    EXPECT_TRUE(shake.shaking());
}

TEST(CameraShakeTest, TheReducedMotionPreferenceTurnsTheShakeOffAndBadValuesLeaveItOn) {
    auto prefs = PrefsStore::OpenInMemory();
    CameraShake shake;
    shake.ReadPreference(*prefs);  // absent: motion on
    EXPECT_FALSE(shake.reducedMotion());
    shake.Kick();
    ASSERT_TRUE(shake.shaking());

    ASSERT_TRUE(prefs->SetInt(kReducedMotionKey, 1));
    shake.ReadPreference(*prefs);
    EXPECT_TRUE(shake.reducedMotion());
    EXPECT_EQ(Size(shake), 0.0f);  // a shake under way stops at once
    shake.Kick();
    EXPECT_FALSE(shake.shaking());

    ASSERT_TRUE(prefs->SetInt(kReducedMotionKey, 0));
    shake.ReadPreference(*prefs);
    shake.Kick();
    EXPECT_TRUE(shake.shaking());

    // A hand-edited value: motion stays on, with one warning however often it is read.
    for (const auto& [value, type] : {std::pair{"7", 0}, std::pair{"yes", 1}}) {
        SCOPED_TRACE(value);
        if (type == 0) {
            ASSERT_TRUE(prefs->SetInt(kReducedMotionKey, 7));
        } else {
            ASSERT_TRUE(prefs->SetString(kReducedMotionKey, value));
        }
        test::LogCapture log;
        for (int i = 0; i < 3; ++i) shake.ReadPreference(*prefs);
        EXPECT_FALSE(shake.reducedMotion());
        EXPECT_EQ(log.Count("reduced_motion"), type == 0 ? 1 : 0);
    }
}

TEST(CameraFramingTest, TheViewClosesInFromPortraitToLandscape) {
    CameraFraming framing;
    struct Case {
        float aspect, fov;
    };
    for (const Case c : {Case{540.0f / 960.0f, 60.0f}, Case{1.0f, 60.0f}, Case{16.0f / 9.0f, 46.0f},
                         Case{2.4f, 46.0f}, Case{(1.0f + 16.0f / 9.0f) / 2.0f, 53.0f}, Case{NAN, 60.0f}}) {
        SCOPED_TRACE(c.aspect);
        EXPECT_NEAR(framing.FieldOfViewFor(c.aspect), c.fov, 1e-4f);
    }
}

}  // namespace
}  // namespace ps
