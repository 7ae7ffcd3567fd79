/*
 * Checks that clip recipes are validated with errors that point to the exact file and field, and
 * that valid ones render to predictable samples. Parsing is tested on JSON values already in
 * memory, and loading from disk adds the syntax errors, which carry a line and column. The
 * synthesizer tests parse a recipe first and pass it to SynthesizeClip, then compare renders whose
 * recipes differ in one value.
 */
#include "platform/audio/ClipRecipe.h"
#include "platform/audio/ClipSynth.h"

#include "platform/audio/AudioTestSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace ps {
namespace {

using nlohmann::json;

TEST(ClipRecipe, ErrorsNameTheFileAndTheField) {
    // Each expected text is matched as a substring, so the rest of a message may change. Layer
    // indices count from zero. In the case with start 0.5 and duration 0.8 the layer would end at
    // 1.3 s in a clip of 1 s. The tremolo case has no frequency, yet the complaint is about the
    // depth, because noise does not need one.
    const struct {
        const char* recipe;
        const char* expected;
    } cases[] = {
        {R"({"layers": [{"wave": "sine", "frequency": 440}]})", "beep.json: duration: missing"},
        {R"({"duration": 0, "layers": [{"wave": "sine", "frequency": 440}]})", "beep.json: duration: must be"},
        {R"({"duration": -1, "layers": [{"wave": "sine", "frequency": 440}]})", "beep.json: duration: -1 is outside"},
        {R"({"duration": 1})", "beep.json: layers: missing"},
        {R"({"duration": 1, "layers": []})", "beep.json: layers: expected a non-empty array"},
        {R"({"duration": 1, "volume": "loud", "layers": [{"wave": "sine", "frequency": 440}]})",
         "beep.json: volume: expected a number"},
        {R"({"duration": 1, "layers": [{"wave": "sqare", "frequency": 440}]})",
         "beep.json: layers[0].wave: unknown waveform 'sqare'"},
        {R"({"duration": 1, "layers": [{"wave": "sine"}]})", "beep.json: layers[0].frequency: missing"},
        {R"({"duration": 1, "layers": [{"wave": "sine", "frequency": 440},
                                       {"wave": "saw", "frequency": 440, "envelope": {"attack": -0.1}}]})",
         "beep.json: layers[1].envelope.attack: -0.1 is outside"},
        {R"({"duration": 1, "layers": [{"wave": "sine", "frequency": 440, "sweep_to": 880}]})",
         "beep.json: layers[0].sweep_to: unknown field"},
        {R"({"duration": 1, "layers": [{"wave": "sine", "frequency": 440, "start": 0.5, "duration": 0.8}]})",
         "beep.json: layers[0].duration: start 0.5 + duration 0.8 runs past"},
        {R"({"duration": 1, "layers": [{"wave": "noise", "tremolo": {"rate": 3}}]})",
         "beep.json: layers[0].tremolo.depth: missing"},
        {R"({"duration": 1, "seed": -4, "layers": [{"wave": "noise"}]})", "beep.json: seed: expected an integer"},
        {R"([1, 2])", "beep.json: expected a JSON object"},
    };
    for (const auto& c : cases) {
        // Every recipe here is well-formed JSON, so the errors come from the recipe rules and not
        // from the JSON parser.
        const auto recipe = ParseClipRecipe(json::parse(c.recipe), "beep.json");
        ASSERT_FALSE(recipe) << c.recipe;
        EXPECT_NE(recipe.error().find(c.expected), std::string::npos)
            << "got: " << recipe.error() << "\nwanted: " << c.expected;
    }
}

TEST(ClipRecipe, MalformedOrMissingFileIsNamed) {
    test::ScratchDir dir("recipe");
    const auto file = dir.Write("broken.json", R"({"duration": 1, "layers": [)");
    const auto broken = LoadClipRecipe(file);
    ASSERT_FALSE(broken);
    // The text is 27 characters long, so column 28 is just past its end. The array has been opened
    // but has no element yet, which is why the position is given as layers[0].
    EXPECT_NE(broken.error().find(file.string() + ": line 1, column 28: layers[0]: malformed JSON"),
              std::string::npos)
        << broken.error();

    // Comments are allowed in recipes; a number beyond a double names its line and field.
    const auto huge = dir.Write("huge.json", "// a beep\n{\"duration\": 1,\n \"volume\": 1e400}");
    const auto overflow = LoadClipRecipe(huge);
    ASSERT_FALSE(overflow);
    EXPECT_NE(overflow.error().find(huge.string() + ": line 3, column"), std::string::npos)
        << overflow.error();
    EXPECT_NE(overflow.error().find("volume: number overflow"), std::string::npos)
        << overflow.error();

    const auto missing = LoadClipRecipe(dir.Path() / "nothing.json");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("nothing.json: cannot open"), std::string::npos);
}

// Rendering costs grow with layers times seconds: a small file must not stall start-up.
TEST(ClipRecipe, LayersAreLimitedInNumberAndInTotalLength) {
    // The layers give no duration of their own, so each lasts as long as the clip and the total is
    // layers times duration.
    const auto recipe = [](int layers, double duration) {
        // An explicit empty array is needed so that zero layers would still give an array and not
        // null.
        json r = {{"duration", duration}, {"layers", json::array()}};
        for (int i = 0; i < layers; ++i) r["layers"].push_back({{"wave", "noise"}});
        return ParseClipRecipe(r, "drone.json");
    };
    // The greatest permitted number of layers passes with 96 s in total, while 150 s below is
    // refused. The case with 300 layers breaks both limits and must be reported by its number of
    // layers.
    EXPECT_TRUE(recipe(32, 3.0));
    const auto many = recipe(300, 30.0);
    ASSERT_FALSE(many);
    EXPECT_NE(many.error().find("drone.json: layers: at most 32 layers, found 300"),
              std::string::npos)
        << many.error();
    const auto long_ = recipe(5, 30.0);
    ASSERT_FALSE(long_);
    EXPECT_NE(long_.error().find("drone.json: layers: the layers last 150 s together"),
              std::string::npos)
        << long_.error();
}

TEST(ClipSynth, RendersTheRecipeDeterministically) {
    // The noise layer makes the repeatability check meaningful, since its samples depend on the
    // seed, and the square layer adds a sweep in pitch.
    const auto recipe = ParseClipRecipe(json::parse(R"({
        "duration": 0.5, "volume": 0.5, "seed": 9,
        "layers": [{"wave": "noise", "lowpass": 3000}, {"wave": "square", "frequency": 300, "sweepTo": 600}]
    })"), "test");
    ASSERT_TRUE(recipe) << recipe.error();
    const AudioClip a = SynthesizeClip(*recipe, "a");
    const AudioClip b = SynthesizeClip(*recipe, "b");
    EXPECT_EQ(a.sampleRate, 44100);
    EXPECT_EQ(a.channels, 1);
    // Half a second at 44100 frames per second.
    EXPECT_EQ(a.FrameCount(), 22050u);
    // Only the names differ between the two renders, so a name must not influence the samples.
    EXPECT_EQ(a.samples, b.samples);
    // A silent clip would pass the comparison above and the checks at both ends below, so a real
    // signal is required.
    EXPECT_GT(a.Peak(), 3000);
    ClipRecipe quieter = *recipe;
    quieter.volume = 0.25f;
    // Halving the volume from 0.5 to 0.25 should halve the peak. The tolerance of 2 leaves room
    // for rounding to whole samples.
    EXPECT_NEAR(SynthesizeClip(quieter, "q").Peak(), a.Peak() / 2, 2) << "the clip volume scales the mix";
    // The default attack and release keep both ends free of clicks.
    EXPECT_LT(std::abs(a.samples.front()), 200);
    EXPECT_LT(std::abs(a.samples.back()), 200);

    // Only the seed changes, so the difference has to come from the noise.
    ClipRecipe reseeded = *recipe;
    reseeded.seed = 10;
    EXPECT_NE(SynthesizeClip(reseeded, "c").samples, a.samples);
}

TEST(ClipSynth, LoopSeamRunsStraightIntoTheStart) {
    // A 443 Hz saw does not fit a whole number of cycles into 0.3 s, so without the cross-fade
    // the wrap from the last frame to the first would jump.
    const auto recipe = ParseClipRecipe(
        json::parse(R"({"duration": 0.3, "loop": true, "layers": [{"wave": "saw", "frequency": 443}]})"), "loop");
    ASSERT_TRUE(recipe) << recipe.error();
    // The clip holds 132.9 cycles, so the raw saw would stop about nine tenths of the way through
    // one.
    const AudioClip clip = SynthesizeClip(*recipe, "loop");
    EXPECT_TRUE(clip.loopable);
    // A full-scale saw climbs 65534 per cycle, so one frame at 443 Hz adds 658. With the margin of
    // 50 the seam may jump by less than 708.
    const int step = 2 * 32767 * 443 / 44100 + 50;  // the largest step the saw makes between frames
    EXPECT_LT(std::abs(clip.samples.front() - clip.samples.back()), step)
        << "front " << clip.samples.front() << " back " << clip.samples.back();
}

}  // namespace
}  // namespace ps
