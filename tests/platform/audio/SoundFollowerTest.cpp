/*
 * Checks that sounds started on scene objects follow them, stop or finish with them, and are heard
 * from the right place. The tests start sounds through the SoundFollower, change objects, advance
 * the world with Step, and read the outcome back from the engine's SoundManager. Moves,
 * destruction and listener changes are checked after a Step, since the per-frame update carries
 * them over to the sounds.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioTypes.h"
#include "platform/audio/SoundFollower.h"
#include "platform/audio/SoundSystem.h"
#include "support/TestWorld.h"

#include <cmath>
#include <vector>

using namespace ps;

namespace {

// A sine at 0.1 radian per sample, about 351 Hz at 22050 samples a second; 0.5 s gives 11025
// samples.
AudioClip Tone(const std::string& name, float seconds) {
    AudioClip clip;
    clip.name = name;
    clip.sampleRate = 22050;
    clip.channels = 1;
    clip.samples.assign(static_cast<std::size_t>(seconds * 22050), 0);
    for (std::size_t i = 0; i < clip.samples.size(); ++i)
        clip.samples[i] = static_cast<std::int16_t>(8000 * std::sin(0.1 * static_cast<double>(i)));
    return clip;
}

class SoundFollowerTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterAudioTypes();
        ASSERT_TRUE(sound().AddClip(Tone("hum", 0.5f)));
        // Two seconds outlast the few steps a test takes, so a "hit" that no longer plays was
        // stopped and did not run out.
        ASSERT_TRUE(sound().AddClip(Tone("hit", 2.0f)));
    }
    SoundManager& sound() { return SoundOf(world.engine()); }
    SoundFollower& follower() { return SoundFollower::Of(world.engine()); }
    test::TestWorld world;
};

TEST_F(SoundFollowerTest, SoundTracksTheObjectsWorldPositionEveryFrame) {
    SceneObject& parent = world.Create("Cart");
    SceneObject& horn = world.Create("Horn", &parent);
    horn.SetLocalPosition({0, 1, 0});
    const SoundId id = follower().PlayOn(horn, "hum", {.loop = true});
    ASSERT_NE(id, kNoSound);
    EXPECT_EQ(sound().Find(id)->position, Vec3(0, 1, 0));
    // Moving the parent alone shows that the world position is followed: (5, 0, 0) plus the local
    // (0, 1, 0).
    parent.SetPosition({5, 0, 0});
    world.Step();
    EXPECT_EQ(sound().Find(id)->position, Vec3(5, 1, 0));
    EXPECT_EQ(follower().Target(id), &horn);
}

TEST_F(SoundFollowerTest, FreedObjectStopsItsSounds) {
    SceneObject& o = world.Create("Coin");
    const SoundId loop = follower().PlayOn(o, "hum", {.loop = true});
    const SoundId once = follower().PlayOn(o, "hit");
    world.engine().Destroy(o);
    world.Step();
    EXPECT_FALSE(sound().IsPlaying(loop));
    EXPECT_FALSE(sound().IsPlaying(once));
    EXPECT_EQ(follower().FollowedCount(), 0u);
    world.Step(2);  // the sanitizer build catches a read of the freed object
}

TEST_F(SoundFollowerTest, DeactivationStopsLoopsAndLetsOneShotsFinishInPlace) {
    SceneObject& o = world.Create("Drone");
    o.SetPosition({1, 2, 3});
    const SoundId loop = follower().PlayOn(o, "hum", {.loop = true});
    const SoundId once = follower().PlayOn(o, "hit");
    o.SetActive(false);
    // The object moves after it was switched off; the one-shot must stay where the object was at
    // that moment.
    o.SetPosition({9, 9, 9});
    world.Step();
    EXPECT_FALSE(sound().IsPlaying(loop));
    ASSERT_TRUE(sound().IsPlaying(once));
    EXPECT_EQ(sound().Find(once)->position, Vec3(1, 2, 3));
    EXPECT_EQ(follower().FollowedCount(), 0u);
    EXPECT_EQ(follower().PlayOn(o, "hit"), kNoSound);  // an inactive object makes no sound
}

TEST_F(SoundFollowerTest, DetachedSoundOutlivesItsObject) {
    SceneObject& o = world.Create("Coin");
    const SoundId id = follower().PlayOn(o, "hit");
    // Without this the destroyed object would take the sound with it, as in
    // FreedObjectStopsItsSounds.
    follower().Detach(id);
    world.engine().Destroy(o);
    world.Step();
    EXPECT_TRUE(sound().IsPlaying(id));
}

TEST_F(SoundFollowerTest, LastEnabledListenerPlacesTheEars) {
    auto& a = world.Add<AudioListener>("CameraA");
    auto& b = world.Add<AudioListener>("CameraB");
    a.object().SetPosition({0, 0, 0});
    b.object().SetPosition({40, 0, 0});
    SceneObject& source = world.Create("Source");
    source.SetPosition({40, 0, 0});
    const SoundId id = follower().PlayOn(source, "hum", {.loop = true, .maxDistance = 50.0f});
    world.Step();
    EXPECT_EQ(follower().ActiveListener(), &b);
    EXPECT_NEAR(sound().Find(id)->distanceGain, 1.0f, 1e-4f);
    b.SetEnabled(false);
    world.Step();
    EXPECT_EQ(follower().ActiveListener(), &a);
    // With the rolloff starting at distance 1 the gain is (50 - 40) / (50 - 1) = 0.204, which the
    // tolerance takes in.
    EXPECT_NEAR(sound().Find(id)->distanceGain, 0.2f, 0.01f);  // 40 of 50 m: linear rolloff
}

}  // namespace
