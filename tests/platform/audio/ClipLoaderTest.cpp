/*
 * Checks that ClipLoader gives the same result as calling SoundManager::LoadClips directly. Each
 * test loads one folder both ways into separate silent managers, then compares the counts and
 * either the samples or the errors. InstallInto hands over the loader's clips once, so the manager
 * has to be inspected after that call.
 */
#include "platform/audio/ClipLoader.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioTestSupport.h"

namespace ps {
namespace {

// The clips made on the worker are there, and playable, the moment InstallInto returns, and they
// are the very clips the main thread would have made.
TEST(ClipLoader, ClipsAreReadyToPlayWhenInstalledAndMatchTheMainThreadOnes) {
    const auto folder = std::filesystem::path(PROPSTORM_ASSET_DIR) / "sounds";
    SoundManager direct(SoundManagerOptions{.forceSilent = true});
    const ClipLoadReport directReport = direct.LoadClips(folder);

    SoundManager sound(SoundManagerOptions{.forceSilent = true});
    ClipLoader loader(folder);
    const ClipLoadReport report = loader.InstallInto(sound);
    EXPECT_EQ(report.loaded, directReport.loaded);
    EXPECT_TRUE(report.errors.empty());
    // Without this, an empty sound folder would let the comparisons pass with nothing checked.
    ASSERT_GT(report.loaded, 0);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Clips are looked up by file name without the extension, so every entry in the folder has
        // to be a loadable clip.
        const std::string name = entry.path().stem().string();
        const AudioClip* clip = sound.FindClip(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(clip->samples, direct.FindClip(name)->samples) << name;
        EXPECT_NE(sound.Play(name), kNoSound) << name;
    }
    EXPECT_EQ(loader.InstallInto(sound).loaded, 0) << "a second call installs nothing";
}

TEST(ClipLoader, BadFilesAreReportedAsLoadClipsReportsThem) {
    test::ScratchDir dir("clip-loader");
    dir.Write("good.json", R"({"duration": 0.2, "layers": [{"wave": "sine", "frequency": 660}]})");
    dir.Write("typo.json", R"({"duration": 0.2, "layers": [{"wave": "sine", "freq": 660}]})");
    // The full file is 144 bytes, a 44-byte header and 100 of data. Cutting it to 60 leaves 16
    // data bytes under a header that still promises 100.
    dir.Write("cut.wav",
              test::WavBytes(1, 16, 44100, std::vector<std::uint8_t>(100, 0)).substr(0, 60));
    // The second folder does not exist, so the loader must also report a failure to read the
    // folder as LoadClips does.
    for (const auto& folder : {dir.Path(), dir.Path() / "absent"}) {
        SoundManager direct(SoundManagerOptions{.forceSilent = true});
        SoundManager sound(SoundManagerOptions{.forceSilent = true});
        const ClipLoadReport expected = direct.LoadClips(folder);
        ClipLoader loader(folder);
        const ClipLoadReport report = loader.InstallInto(sound);
        EXPECT_EQ(report.loaded, expected.loaded) << folder;
        // Comparing the whole lists checks the wording and the order of the errors, not just their
        // number.
        EXPECT_EQ(report.errors, expected.errors) << folder;
        EXPECT_FALSE(report.errors.empty()) << folder;
    }
}

}  // namespace
}  // namespace ps
