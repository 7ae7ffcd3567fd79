/*
 * These tests drive the sound manager by hand: Update is the only clock, so play time, fades and
 * pauses are exact sums of the steps passed in. Most tests run the silent output and read the
 * state back through Find. The gain and pause tests hand the manager a recording backend instead,
 * and compare what it was told with what the manager reports. The clip tests load a folder of
 * recipes and WAV files and check both the loaded clips and the report of errors.
 */
#include "platform/audio/SoundManager.h"

#include "platform/audio/AudioTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>

namespace ps {
namespace {

// Remembers what the manager last told each voice and the listener, so the tests can check that
// volume changes reach the output and not only the bookkeeping.
class RecordingBackend final : public AudioBackend {
public:
    // The state lives outside the backend because the manager owns the backend. A test declares it
    // before the manager, so it is still there when the manager is destroyed and releases its
    // voices.
    struct State {
        std::map<VoiceHandle, float> gain;
        std::map<VoiceHandle, bool> paused;
        // The starting value lies outside 0..1, so a listener gain that was never sent cannot pass
        // for a real one.
        float listenerGain = -1.0f;
        int liveVoices = 0;
    };
    explicit RecordingBackend(State& state) : s_(state) {}
    const char* Name() const override { return "recording"; }
    bool IsAudible() const override { return false; }
    // Buffers and voices draw from one counter that starts at 1, so no handle is 0 and a newer
    // voice has a higher handle than an older one.
    BufferHandle CreateBuffer(const AudioClip&) override { return next_++; }
    void DestroyBuffer(BufferHandle) override {}
    VoiceHandle AcquireVoice() override { ++s_.liveVoices; return next_++; }
    // Dropping the gain entry keeps the map to voices still held, which the count of silent voices
    // relies on.
    void ReleaseVoice(VoiceHandle v) override { --s_.liveVoices; s_.gain.erase(v); }
    void StartVoice(VoiceHandle v, BufferHandle, const VoiceSettings& st) override { s_.gain[v] = st.gain; }
    void SetVoiceGain(VoiceHandle v, float g) override { s_.gain[v] = g; }
    void SetVoicePosition(VoiceHandle, const std::optional<Vec3>&) override {}
    void SetVoiceDistance(VoiceHandle, float, float) override {}
    void PauseVoice(VoiceHandle v) override { s_.paused[v] = true; }
    void ResumeVoice(VoiceHandle v) override { s_.paused[v] = false; }
    void SetListener(const Vec3&, const Vec3&, const Vec3&) override {}
    void SetListenerGain(float g) override { s_.listenerGain = g; }

private:
    State& s_;
    std::uint32_t next_ = 1;
};

class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() {
        EXPECT_TRUE(sound.AddClip(test::ToneClip("half", 0.5f)));
        EXPECT_TRUE(sound.AddClip(test::ToneClip("short", 0.1f)));
    }
    SoundManager sound{SoundManagerOptions{.forceSilent = true}};
};

TEST_F(SoundManagerTest, OneShotPlaysForItsDurationThenIsReclaimed) {
    EXPECT_FALSE(sound.IsAudible());
    const SoundId id = sound.Play("half");
    const SoundId fast = sound.Play("half", {.pitch = 2.0f});
    ASSERT_NE(id, kNoSound);
    ASSERT_NE(fast, kNoSound);
    EXPECT_NE(id, fast);
    EXPECT_TRUE(sound.IsPlaying(id));

    // At 0.3 s the pitched sound is past its 0.25 s, while the normal one still has 0.2 s to go.
    sound.Update(0.3f);
    EXPECT_TRUE(sound.IsPlaying(id));
    EXPECT_FALSE(sound.IsPlaying(fast)) << "pitch 2 plays the 0.5 s clip in 0.25 s";
    ASSERT_TRUE(sound.Find(id));
    EXPECT_NEAR(sound.Find(id)->time, 0.3f, 1e-5f);
    EXPECT_EQ(sound.Find(id)->clip, "half");

    // The total is now 0.51 s, just past the 0.5 s clip, so this Update must reclaim the sound
    // without a call to Stop.
    sound.Update(0.21f);
    EXPECT_FALSE(sound.IsPlaying(id));
    EXPECT_FALSE(sound.Find(id));
    EXPECT_EQ(sound.ActiveCount(), 0);
}

TEST_F(SoundManagerTest, LoopKeepsPlayingWithItsTimeWrapped) {
    const SoundId id = sound.Play("half", {.loop = true});
    for (int frame = 0; frame < 50; ++frame) sound.Update(0.073f);
    ASSERT_TRUE(sound.IsPlaying(id));
    const auto info = sound.Find(id);
    EXPECT_TRUE(info->loop);
    // 50 steps of 0.073 s make 3.65 s, which is seven whole loops and 0.15 s. The tolerance allows
    // for rounding in the repeated additions.
    EXPECT_NEAR(info->time, std::fmod(50 * 0.073f, 0.5f), 1e-3f);
}

TEST_F(SoundManagerTest, StopFadesInRealTimeThenFreesTheVoice) {
    const SoundId id = sound.Play("half", {.volume = 0.8f, .loop = true});
    sound.Stop(id, 1.0f);
    // Half of the 1 s fade has run, so the volume 0.8 is scaled by 0.5 to 0.4.
    sound.Update(0.5f);
    ASSERT_TRUE(sound.IsPlaying(id)) << "a fading sound is still heard";
    EXPECT_TRUE(sound.Find(id)->fadingOut);
    EXPECT_NEAR(sound.Find(id)->effectiveGain, 0.4f, 1e-4f);

    sound.Stop(id, 10.0f);  // a longer fade never stretches the one running
    // The fade has now run 1.01 s of its 1 s. Had the second Stop replaced it, the sound would
    // still be fading here.
    sound.Update(0.51f);
    EXPECT_FALSE(sound.Find(id));

    const SoundId now = sound.Play("half", {.loop = true});
    // With no fade the sound is gone when Stop returns; no Update is needed.
    sound.Stop(now, 0.0f);
    EXPECT_FALSE(sound.Find(now));
    const SoundId nan = sound.Play("half", {.loop = true});
    // Every ordered comparison with NaN is false, so a fade timed by it might never reach its end.
    sound.Stop(nan, std::nanf(""));
    EXPECT_FALSE(sound.Find(nan)) << "an absurd fade stops at once";
}

TEST(SoundManagerGain, VolumesOfCategoryAndListenerCombine) {
    RecordingBackend::State out;
    SoundManager sound(std::make_unique<RecordingBackend>(out), {});
    sound.AddClip(test::ToneClip("tone", 1.0f));
    sound.SetGlobalSoundsVolume(0.8f);
    sound.SetGlobalUISoundsVolume(0.6f);
    sound.SetGlobalMusicVolume(0.4f);
    sound.SetListenerVolume(0.5f);
    EXPECT_FLOAT_EQ(out.listenerGain, 0.5f);

    const struct {
        SoundCategory category;
        float global;
    } cases[] = {{SoundCategory::Sound, 0.8f}, {SoundCategory::UI, 0.6f}, {SoundCategory::Music, 0.4f}};
    std::vector<SoundId> ids;
    for (const auto& c : cases) {
        const SoundId id = sound.Play("tone", {.volume = 0.5f, .loop = true, .category = c.category});
        ids.push_back(id);
        // The reported gain is volume times category times listener: 0.5 * 0.8 * 0.5 = 0.2 for
        // Sound, 0.15 for UI and 0.1 for Music.
        EXPECT_NEAR(sound.Find(id)->effectiveGain, 0.5f * c.global * 0.5f, 1e-6f);
        // Handles only rise, so the last key of the map is the voice just started. Its gain leaves
        // out the listener's 0.5, for example 0.4 for Sound; sending the product would apply the
        // listener volume twice.
        EXPECT_NEAR(out.gain.rbegin()->second, 0.5f * c.global, 1e-6f) << "the listener gain is AL's";
    }

    // Changing one category reaches its playing voices only.
    sound.SetGlobalMusicVolume(0.0f);
    EXPECT_FLOAT_EQ(sound.Find(ids[2])->effectiveGain, 0.0f);
    EXPECT_NEAR(sound.Find(ids[0])->effectiveGain, 0.2f, 1e-6f);
    int silentVoices = 0;
    // The comparison adds 1 for each muted voice. Exactly one must be muted in the backend, the
    // music one.
    for (const auto& [voice, gain] : out.gain) silentVoices += gain == 0.0f;
    EXPECT_EQ(silentVoices, 1);

    sound.SetVolume(ids[0], 2.0f);
    EXPECT_FLOAT_EQ(sound.Find(ids[0])->volume, 1.0f) << "volumes clamp to 0..1";
    sound.SetGlobalSoundsVolume(-3.0f);
    EXPECT_FLOAT_EQ(sound.GlobalSoundsVolume(), 0.0f);
    // Unlike the -3 above, which clamps to 0, NaN has no nearest valid volume, so the earlier 0.6
    // stays.
    sound.SetGlobalUISoundsVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(sound.GlobalUISoundsVolume(), 0.6f) << "NaN is refused";
    sound.SetListenerVolume(7.0f);
    EXPECT_FLOAT_EQ(sound.ListenerVolume(), 1.0f);
}

TEST(SoundManagerGain, PauseAllHoldsTimeAndResumeAllGoesOn) {
    RecordingBackend::State out;
    SoundManager sound(std::make_unique<RecordingBackend>(out), {});
    sound.AddClip(test::ToneClip("half", 0.5f));
    const SoundId id = sound.Play("half");
    const SoundId fading = sound.Play("half", {.loop = true});
    sound.Stop(fading, 1.0f);
    // The one-shot now has 0.3 s left and the fade 0.8 s.
    sound.Update(0.2f);

    sound.PauseAll();
    EXPECT_FALSE(sound.IsPlaying(id));
    // Five seconds would end both the clip and the fade if either still ran during the pause.
    sound.Update(5.0f);
    ASSERT_TRUE(sound.Find(id)) << "a paused one-shot does not run out";
    EXPECT_TRUE(sound.Find(id)->paused);
    EXPECT_NEAR(sound.Find(id)->time, 0.2f, 1e-5f);
    ASSERT_TRUE(sound.Find(fading)) << "a paused fade does not advance";
    // The flags come from the backend, so this shows that both voices were really paused and not
    // just marked so in the manager.
    EXPECT_EQ(std::count_if(out.paused.begin(), out.paused.end(), [](auto& p) { return p.second; }), 2);

    const SoundId during = sound.Play("half");
    EXPECT_TRUE(sound.IsPlaying(during)) << "sounds started while paused play";

    sound.ResumeAll();
    EXPECT_TRUE(sound.IsPlaying(id));
    // The one-shot reaches 0.2 + 0.31 = 0.51 s and ends, while the fade is at 0.51 s of 1 s and
    // goes on.
    sound.Update(0.31f);
    EXPECT_FALSE(sound.Find(id));
    EXPECT_TRUE(sound.Find(fading));
    // The fade passes 1 s at 1.01 s, and the sound started during the pause has run 0.81 s of its
    // 0.5 s clip. Nothing is left, so the voice count below must return to zero.
    sound.Update(0.5f);
    EXPECT_FALSE(sound.Find(fading));
    EXPECT_EQ(out.liveVoices, 0) << "every voice went back to the backend";
}

TEST_F(SoundManagerTest, RefusedPlaysReturnZeroAndSayWhy) {
    test::LogCapture log;
    EXPECT_EQ(sound.Play("no_such_clip"), kNoSound);
    EXPECT_NE(log.Text().find("unknown clip 'no_such_clip'"), std::string::npos) << log.Text();

    // Each of these three plays has a known clip and one bad value, so the refusal can only come
    // from that value. None may leave a voice in use.
    EXPECT_EQ(sound.Play("half", {.volume = std::nanf("")}), kNoSound);
    EXPECT_EQ(sound.Play("half", {.maxDistance = 0.0f}), kNoSound);
    EXPECT_EQ(sound.Play("half", {.position = Vec3(INFINITY, 0, 0)}), kNoSound);
    EXPECT_EQ(sound.ActiveCount(), 0);
    // Calls on an unknown id are harmless.
    sound.Stop(12345, 1.0f);
    sound.SetVolume(12345, 0.5f);
    EXPECT_FALSE(sound.IsPlaying(kNoSound));
}

TEST(SoundManagerVoices, OldestOneShotIsStolenAtTheCap) {
    SoundManager sound(SoundManagerOptions{.forceSilent = true, .maxVoices = 4});
    sound.AddClip(test::ToneClip("tone", 1.0f));
    const SoundId loop = sound.Play("tone", {.loop = true});
    const SoundId first = sound.Play("tone");
    const SoundId second = sound.Play("tone");
    const SoundId third = sound.Play("tone");
    // The loop and three one-shots fill the four voices, so this fifth play has to take one from
    // them.
    const SoundId fourth = sound.Play("tone");
    ASSERT_NE(fourth, kNoSound);
    EXPECT_EQ(sound.ActiveCount(), 4);
    EXPECT_TRUE(sound.IsPlaying(loop)) << "loops are never stolen";
    EXPECT_FALSE(sound.Find(first)) << "the oldest one-shot gave its voice";
    EXPECT_TRUE(sound.IsPlaying(second));
    EXPECT_TRUE(sound.IsPlaying(third));

    SoundManager loops(SoundManagerOptions{.forceSilent = true, .maxVoices = 2});
    loops.AddClip(test::ToneClip("tone", 1.0f));
    loops.Play("tone", {.loop = true});
    loops.Play("tone", {.loop = true});
    EXPECT_EQ(loops.Play("tone"), kNoSound) << "no voice is free when every one loops";
}

// The expected gains follow (max - d) / (max - 1), held to 0..1. At 20.5 m of 40 m that is 19.5 /
// 39 = 0.5.
TEST_F(SoundManagerTest, PositionedSoundsRollOffLinearlyToTheirMaxDistance) {
    sound.SetListener(Vec3(0, 0, 0), Vec3(0, 0, -1), Vec3(0, 1, 0));
    const SoundId flat = sound.Play("half");
    const SoundId near = sound.Play("half", {.position = Vec3(0.5f, 0, 0), .maxDistance = 40.0f});
    const SoundId far = sound.Play("half", {.position = Vec3(0, 0, 20.5f), .maxDistance = 40.0f});
    EXPECT_FLOAT_EQ(sound.Find(flat)->distanceGain, 1.0f);
    // A sound played without a position stays without one, and distance does not weaken it.
    EXPECT_FALSE(sound.Find(flat)->position);
    EXPECT_FLOAT_EQ(sound.Find(near)->distanceGain, 1.0f) << "inside the reference distance";
    EXPECT_NEAR(sound.Find(far)->distanceGain, 0.5f, 1e-5f);

    sound.SetPosition(far, Vec3(0, 0, 100));
    EXPECT_FLOAT_EQ(sound.Find(far)->distanceGain, 0.0f) << "clamped beyond the max distance";
    // The sound stands 100 m away, so the new limit gives (199 - 100) / (199 - 1) = 0.5 and brings
    // it back from silence.
    sound.SetMaxDistance(far, 199.0f);
    EXPECT_NEAR(sound.Find(far)->distanceGain, 0.5f, 1e-5f);
    sound.SetMaxDistance(far, -1.0f);
    EXPECT_FLOAT_EQ(sound.Find(far)->maxDistance, 199.0f) << "a negative distance is refused";
}

TEST(SoundManagerClips, ShippedRecipesAllLoad) {
    SoundManager sound(SoundManagerOptions{.forceSilent = true});
    const ClipLoadReport report = sound.LoadClips(std::filesystem::path(PROPSTORM_ASSET_DIR) / "sounds");
    // The first error is read only if the check fails, because gtest evaluates the streamed
    // message on failure alone; with an empty list it is never touched.
    EXPECT_TRUE(report.errors.empty()) << report.errors.front();
    for (const char* name : {"footstep", "tornado_loop", "break", "explosion", "coin", "charge_complete",
                             "win_jingle", "lose_jingle", "click"}) {
        const AudioClip* clip = sound.FindClip(name);
        ASSERT_NE(clip, nullptr) << name;
        // The lower bound catches a recipe that comes out nearly silent, and the upper one a
        // recipe that reaches the 16-bit limit.
        EXPECT_GT(clip->Peak(), 2000) << name << " is audible";
        EXPECT_LT(clip->Peak(), 32767) << name << " does not clip";
        EXPECT_EQ(clip->loopable, std::string(name) == "tornado_loop") << name;
    }
}

TEST(SoundManagerClips, BadFilesAreReportedAndSkipped) {
    test::ScratchDir dir("clips");
    dir.Write("good.json", R"({"duration": 0.2, "layers": [{"wave": "sine", "frequency": 660}]})");
    dir.Write("typo.json", R"({"duration": 0.2, "layers": [{"wave": "sine", "freq": 660}]})");
    // The file holds 100 bytes of sample data after its header, so cutting the whole to 60 bytes
    // leaves less data than the header declares.
    dir.Write("cut.wav", test::WavBytes(1, 16, 44100, std::vector<std::uint8_t>(100, 0)).substr(0, 60));
    dir.Write("fine.wav", test::WavBytes(1, 16, 44100, std::vector<std::uint8_t>(100, 0)));
    dir.Write("notes.txt", "not a sound");

    SoundManager sound(SoundManagerOptions{.forceSilent = true});
    test::LogCapture log;
    const ClipLoadReport report = sound.LoadClips(dir.Path());
    // The two good files count as loaded and two are errors; the text file is in neither number,
    // so files of other kinds are passed over quietly.
    EXPECT_EQ(report.loaded, 2);
    ASSERT_EQ(report.errors.size(), 2u);
    // The errors are checked by index, so their order matters: cut.wav comes before typo.json
    // whatever order the files were written in.
    EXPECT_NE(report.errors[0].find("cut.wav: truncated"), std::string::npos) << report.errors[0];
    EXPECT_NE(report.errors[1].find("typo.json: layers[0].freq: unknown field"), std::string::npos)
        << report.errors[1];
    EXPECT_NE(log.Text().find("typo.json"), std::string::npos) << "errors are logged too";
    EXPECT_NE(sound.FindClip("good"), nullptr);
    EXPECT_NE(sound.FindClip("fine"), nullptr);

    // A missing folder gives a report with one error that names it, not an exception.
    const ClipLoadReport missing = sound.LoadClips(dir.Path() / "absent");
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_NE(missing.errors[0].find("absent"), std::string::npos);
}

}  // namespace
}  // namespace ps
