// These tests open real OpenAL Soft devices. OpenAL reads its configuration once per process, so
// each test sets its environment before the first AL call; CTest runs every test in its own
// process. When they run in one process, only the first that configures OpenAL runs.
#include "platform/audio/OpenAlBackend.h"
#include "platform/audio/SoundManager.h"
#include "platform/audio/WavLoader.h"

#include "platform/audio/AudioTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace ps {
namespace {

bool g_openAlConfigured = false;  // OpenAL was already initialised in this process

TEST(OpenAlBackend, NullDriverRunsTheWholeAlPath) {
    if (g_openAlConfigured) GTEST_SKIP() << "OpenAL is already configured in this process";
    g_openAlConfigured = true;
    ::setenv("ALSOFT_DRIVERS", "null", 1);

    test::LogCapture log;
    {
        SoundManager sound;
        ASSERT_TRUE(sound.IsAudible()) << log.Text();
        EXPECT_STREQ(sound.BackendName(), "openal");
        ASSERT_TRUE(sound.AddClip(test::ToneClip("tone", 0.2f)));
        AudioClip stereo = test::ToneClip("wide", 0.2f);
        stereo.channels = 2;  // the same samples read as 0.1 s of stereo
        ASSERT_TRUE(sound.AddClip(stereo));

        sound.SetListener(Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(0, 1, 0));
        sound.SetListenerVolume(0.7f);
        const SoundId flat = sound.Play("tone", {.volume = 0.5f, .category = SoundCategory::UI});
        const SoundId loop = sound.Play("tone", {.loop = true, .position = Vec3(3, 0, 0)});
        const SoundId placedStereo = sound.Play("wide", {.position = Vec3(0, 0, 5)});
        ASSERT_NE(flat, kNoSound);
        ASSERT_NE(loop, kNoSound);
        ASSERT_NE(placedStereo, kNoSound);
        sound.SetPosition(loop, Vec3(5, 0, 2));
        sound.SetMaxDistance(loop, 40.0f);
        sound.SetVolume(loop, 0.9f);
        sound.SetGlobalSoundsVolume(0.5f);
        sound.PauseAll();
        sound.ResumeAll();
        sound.Stop(loop, 0.1f);
        for (int i = 0; i < 5; ++i) sound.Update(0.05f);
        EXPECT_FALSE(sound.Find(flat));
        EXPECT_FALSE(sound.Find(loop));
        EXPECT_EQ(sound.ActiveCount(), 0);

        // Voices are reused after they were freed.
        for (int i = 0; i < 40; ++i) EXPECT_NE(sound.Play("tone"), kNoSound);
        EXPECT_EQ(sound.ActiveCount(), sound.MaxVoices());
    }
    EXPECT_EQ(log.Text().find("failed"), std::string::npos) << "no AL error was logged:\n" << log.Text();
}

TEST(OpenAlBackend, WaveDriverRecordsThePlayedToneAttenuatedByDistance) {
    if (g_openAlConfigured) GTEST_SKIP() << "OpenAL is already configured in this process";
    g_openAlConfigured = true;
    test::ScratchDir dir("alwave");
    const auto out = dir.Path() / "out.wav";
    const auto conf = dir.Write("alsoft.conf", "[general]\ndrivers=wave\nchannels=mono\nsample-type=int16\n"
                                               "frequency=44100\n[wave]\nfile=" + out.string() + "\n");
    ::unsetenv("ALSOFT_DRIVERS");
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);

    {
        SoundManager sound;
        ASSERT_TRUE(sound.IsAudible()) << "the wave driver did not open";
        ASSERT_TRUE(sound.AddClip(test::ToneClip("tone", 0.3f)));
        // 20.5 units from the listener with a 40-unit range: linear rolloff from the reference
        // distance 1 leaves exactly half the gain.
        sound.SetListener(Vec3(0, 0, 2), Vec3(0, 0, -1), Vec3(0, 1, 0));
        ASSERT_NE(sound.Play("tone", {.position = Vec3(0, 0, -18.5f), .maxDistance = 40.0f}), kNoSound);
        // The wave driver mixes in real time: wait until the clip has been written.
        for (int i = 0; i < 25; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            sound.Update(0.02f);
        }
    }  // closing the device completes the file

    const auto recorded = LoadWav(out);
    ASSERT_TRUE(recorded) << recorded.error();
    EXPECT_GT(recorded->Duration(), 0.2f);
    // The tone peaks at 12000; mono output at half gain records 6000.
    EXPECT_NEAR(recorded->Peak(), 6000, 600) << "the recording holds the tone, attenuated by distance";
}

TEST(OpenAlBackend, NoDeviceFallsBackToSilentBookkeeping) {
    g_openAlConfigured = true;  // a device name that no driver offers fails under any configuration
    test::LogCapture log;
    SoundManager sound(SoundManagerOptions{.deviceName = "propstorm-no-such-device"});
    EXPECT_FALSE(sound.IsAudible());
    EXPECT_STREQ(sound.BackendName(), "silent");
    EXPECT_NE(log.Text().find("no audio device could be opened"), std::string::npos) << log.Text();

    ASSERT_TRUE(sound.AddClip(test::ToneClip("tone", 0.2f)));
    const SoundId id = sound.Play("tone");
    ASSERT_NE(id, kNoSound);
    sound.Update(0.1f);
    EXPECT_TRUE(sound.IsPlaying(id));
    sound.Update(0.11f);
    EXPECT_FALSE(sound.IsPlaying(id));
}

}  // namespace
}  // namespace ps
