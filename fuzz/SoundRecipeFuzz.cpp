// Sound recipe files (assets/sounds/*.json), loaded and synthesised by the sound manager's
// start-up pass over a folder that holds just the input, then played on the silent backend.
// Properties: no crash or sanitizer report; the file either loads as one clip or is reported as
// one error that names it; a recipe that parses has every number finite and within its limits,
// and its clip is mono 44.1 kHz audio as long as the recipe says (at most 30 s) that plays.
#include <cmath>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/audio/ClipRecipe.h"
#include "platform/audio/ClipSynth.h"
#include "platform/audio/SoundManager.h"

namespace ps::fuzz {
namespace {

constexpr const char* kName = "FuzzInput";

struct Setup {
    ScratchDir dir{"sound"};
    Setup() { QuietLogs(); }
};

Setup& Fixed() {
    static Setup setup;
    return setup;
}

bool Within(float v, float lo, float hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}

void CheckRecipe(const ClipRecipe& r) {
    Require(Within(r.duration, 0.0f, 30.0f) && r.duration > 0.0f, "duration outside (0, 30]");
    Require(Within(r.volume, 0.0f, 1.0f), "volume outside 0..1");
    Require(Within(r.lowpass, 0.0f, 20000.0f), "lowpass outside 0..20000");
    Require(!r.layers.empty(), "a recipe without layers");
    for (std::size_t i = 0; i < r.layers.size(); ++i) {
        const RecipeLayer& l = r.layers[i];
        const std::string at = "layers[" + std::to_string(i) + "]: ";
        Require(Within(l.frequency, 0.0f, 44100.0f), [&] { return at + "frequency"; });
        Require(std::isfinite(l.sweepTo) && l.sweepTo <= 20000.0f, [&] { return at + "sweepTo"; });
        Require(Within(l.volume, 0.0f, 1.0f), [&] { return at + "volume"; });
        Require(Within(l.start, 0.0f, r.duration) && Within(l.duration, 0.0f, 30.0f) &&
                    l.duration > 0.0f,
                [&] { return at + "start or duration"; });
        Require(Within(l.envelope.attack, 0.0f, 30.0f) && Within(l.envelope.decay, 0.0f, 30.0f) &&
                    Within(l.envelope.sustain, 0.0f, 1.0f) &&
                    Within(l.envelope.release, 0.0f, 30.0f),
                [&] { return at + "envelope"; });
        Require(Within(l.lowpass, 0.0f, 20000.0f), [&] { return at + "lowpass"; });
        Require(Within(l.tremoloRate, 0.0f, 100.0f) && Within(l.tremoloDepth, 0.0f, 1.0f),
                [&] { return at + "tremolo"; });
    }
}

void CheckClip(const AudioClip& clip, const ClipRecipe& recipe) {
    Require(clip.sampleRate == kSynthSampleRate && clip.channels == 1, "not a mono 44.1 kHz clip");
    Require(!clip.samples.empty(), "a loaded clip without samples");
    const double expected = static_cast<double>(recipe.duration) * kSynthSampleRate;
    Require(std::abs(static_cast<double>(clip.FrameCount()) - expected) <= 1.0, [&] {
        return "the clip has " + std::to_string(clip.FrameCount()) + " frames for a " +
               std::to_string(recipe.duration) + " s recipe";
    });
    Require(clip.loopable == recipe.loop, "loop flag lost");
}

}  // namespace
}  // namespace ps::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ps::fuzz::Fixed();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ps::fuzz;
    const auto file =
        Fixed().dir.Write(std::string("sounds/") + kName + ".json", AsText(data, size));
    ps::SoundManager sound(ps::SoundManagerOptions{.forceSilent = true});
    const ps::ClipLoadReport report = sound.LoadClips(file.parent_path());
    Require(report.loaded + report.errors.size() == 1, [&] {
        return "one file gave " + std::to_string(report.loaded) + " clips and " +
               std::to_string(report.errors.size()) + " errors";
    });
    // The recipe on its own, as the manager read it, to check its numbers.
    auto recipe = ps::LoadClipRecipe(file);
    if (report.loaded == 0) {
        RequireClearError(report.errors.front(), file.filename().string());
        return 0;
    }
    Require(recipe.has_value(), "a clip loaded from a recipe that does not parse");
    CheckRecipe(*recipe);
    const ps::AudioClip* clip = sound.FindClip(kName);
    Require(clip != nullptr, "the loaded clip is not registered under its file name");
    CheckClip(*clip, *recipe);

    const ps::SoundId id = sound.Play(kName, ps::PlayParams{.loop = recipe->loop});
    Require(id != ps::kNoSound, "the loaded clip does not play");
    for (int i = 0; i < 4; ++i) sound.Update(0.25f);
    const auto info = sound.Find(id);
    Require(!info || (std::isfinite(info->time) && std::isfinite(info->effectiveGain)),
            "playback state not finite");
    return 0;
}
