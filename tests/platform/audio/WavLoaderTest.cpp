/*
 * Each test writes a small WAV file into a scratch folder, loads it and compares the clip, or the
 * error text, with what the bytes should give. The good files cover both sample widths and both
 * channel counts; the bad ones each break one part of the format. A failed load returns a message
 * instead of a clip.
 */
#include "platform/audio/WavLoader.h"

#include "platform/audio/AudioTestSupport.h"

#include <gtest/gtest.h>

namespace ps {
namespace {

TEST(WavLoader, Reads16BitMonoSamplesAsWritten) {
    test::ScratchDir dir("wav16");
    // Samples 0, 1000, -1000, 32767 in little-endian order.
    const std::vector<std::uint8_t> data = {0x00, 0x00, 0xE8, 0x03, 0x18, 0xFC, 0xFF, 0x7F};
    const auto file = dir.Write("blip.wav", test::WavBytes(1, 16, 22050, data));

    const auto clip = LoadWav(file);
    ASSERT_TRUE(clip) << clip.error();
    EXPECT_EQ(clip->name, "blip");
    EXPECT_EQ(clip->sampleRate, 22050);
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(clip->samples, (std::vector<std::int16_t>{0, 1000, -1000, 32767}));
    EXPECT_FLOAT_EQ(clip->Duration(), 4.0f / 22050.0f);
}

TEST(WavLoader, Widens8BitStereoAndDownmixes) {
    test::ScratchDir dir("wav8");
    // Two stereo frames: (128, 255) and (0, 128) unsigned.
    const auto file = dir.Write("pair.wav", test::WavBytes(2, 8, 8000, {128, 255, 0, 128}));

    const auto clip = LoadWav(file);
    ASSERT_TRUE(clip) << clip.error();
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->FrameCount(), 2u);
    // 8-bit samples are unsigned around 128 and widen as (value - 128) * 256, so 255 gives 32512
    // and 0 gives -32768.
    EXPECT_EQ(clip->samples, (std::vector<std::int16_t>{0, 127 * 256, -128 * 256, 0}));
    const AudioClip mono = clip->DownmixedToMono();
    EXPECT_EQ(mono.channels, 1);
    // Each mono sample is the mean of its frame: (0 + 32512) / 2 = 16256, which is 127 * 128.
    EXPECT_EQ(mono.samples, (std::vector<std::int16_t>{127 * 128, -128 * 128}));
}

TEST(WavLoader, BadFilesAreErrorsNamingTheFile) {
    test::ScratchDir dir("wavbad");
    const std::string good = test::WavBytes(1, 16, 44100, std::vector<std::uint8_t>(400, 0x10));
    std::string wrongBits = good;
    wrongBits[34] = 24;  // bits per sample
    const struct {
        std::string name;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"cut.wav", good.substr(0, good.size() - 100), "truncated"},
        {"header.wav", good.substr(0, 30), "truncated fmt chunk"},
        {"text.wav", "hello, this is not audio", "not a RIFF/WAVE file"},
        {"bits.wav", wrongBits, "24-bit samples"},
    };
    for (const auto& c : cases) {
        const auto file = dir.Write(c.name, c.bytes);
        const auto clip = LoadWav(file);
        ASSERT_FALSE(clip) << c.name;
        // The message must hold the whole path, so a bad file can be found among many.
        EXPECT_NE(clip.error().find(file.string()), std::string::npos) << clip.error();
        EXPECT_NE(clip.error().find(c.expected), std::string::npos) << clip.error();
    }
    const auto missing = LoadWav(dir.Path() / "absent.wav");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("absent.wav: cannot open"), std::string::npos);
}

}  // namespace
}  // namespace ps
