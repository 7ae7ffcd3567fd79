// A sound recipe: the few numbers from which ClipSynth renders a clip (assets/sounds/*.json).
// Life cycle: parsed once at start-up, rendered, then dropped. Parsing is pure and thread-free.
// Every field is optional except "duration" and "layers"; a bad value is an error naming the
// file and the field (for example "coin.json: layers[1].wave: unknown waveform 'sqare'").
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <tl/expected.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ps {

enum class Waveform { Sine, Square, Saw, Triangle, Noise };

// Attack rises 0 → 1, decay falls to the sustain level, release fades out over the last
// `release` seconds of the layer. Times in seconds [Limit: >= 0], sustain 0..1.
struct Envelope {
    float attack = 0.002f;
    float decay = 0.0f;
    float sustain = 1.0f;
    float release = 0.01f;
};

struct RecipeLayer {
    Waveform wave = Waveform::Sine;
    // Hz. For noise: the sample-and-hold rate (0 = a new random value every sample).
    float frequency = 440.0f;
    float sweepTo = -1.0f;          // Hz reached at the layer's end, linear; < 0 = no sweep
    float volume = 1.0f;            // 0..1
    float start = 0.0f;             // seconds from the clip's start
    float duration = -1.0f;         // seconds; < 0 = to the clip's end
    Envelope envelope;
    float lowpass = 0.0f;           // one-pole cut-off in Hz; 0 = off
    float tremoloRate = 0.0f;       // Hz of amplitude wobble; 0 = off
    float tremoloDepth = 0.0f;      // 0..1
};

struct ClipRecipe {
    float duration = 0.0f;          // seconds [Limit: (0, 30]]
    float volume = 1.0f;            // 0..1, applied to the mix
    bool loop = false;              // render a seamless loop (the tail is cross-faded into the head)
    float lowpass = 0.0f;           // one-pole cut-off on the mix in Hz; 0 = off
    std::uint64_t seed = 1;         // noise seed
    // [Limit: 1 to 32 layers, their durations adding up to at most 120 s]
    std::vector<RecipeLayer> layers;
};

// `source` names the recipe in error messages (normally its file name).
tl::expected<ClipRecipe, std::string> ParseClipRecipe(const nlohmann::json& json,
                                                      const std::string& source);
// Reads and parses one recipe file; a missing file or malformed JSON is an error naming it.
tl::expected<ClipRecipe, std::string> LoadClipRecipe(const std::filesystem::path& file);

}  // namespace ps
