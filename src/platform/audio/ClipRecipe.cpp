/*
 * Turns recipe JSON into a checked ClipRecipe, or into one error line. LoadClipRecipe reads the
 * file and passes the parsed JSON to ParseClipRecipe, which reads the clip-wide fields first
 * because ReadLayer relies on a valid duration and on the clip's envelope. FieldReader does the
 * checking for each JSON object and keeps its first error. Inside, an empty string means success;
 * the first non-empty one ends the parse and no partial recipe is returned.
 */
#include "platform/audio/ClipRecipe.h"

#include "platform/registry/JsonInput.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string_view>

namespace ps {
namespace {

using Json = nlohmann::json;

// Also the upper bound for envelope times and for a single layer's duration.
constexpr float kMaxDuration = 30.0f;
constexpr float kMaxFrequency = 20000.0f;
// Rendering costs about a millisecond per second of layer sound; these keep one recipe well
// under a tenth of a second at start-up (the shipped ones use at most 5 layers, 6 s in all).
constexpr std::size_t kMaxLayers = 32;
// The layer count alone would still allow 32 layers of 30 s, which is 960 s of rendering.
constexpr float kMaxLayerSeconds = 120.0f;  // the layers' durations added up

// Reads the fields of one JSON object, remembering where it sits for error messages.
class FieldReader {
public:
    // Keeps references to the object and to `source`, so both must outlive the reader; the path is
    // its own copy.
    FieldReader(const Json& object, std::string path, const std::string& source)
        : object_(object), path_(std::move(path)), source_(source) {}

    // The path "layers[1]" with the key "wave" gives "layers[1].wave"; at the root the path is
    // empty and the key stands alone.
    std::string Where(std::string_view key) const {
        return path_.empty() ? CutInput(key) : path_ + "." + CutInput(key);
    }
    // Only the first problem is stored, and that one is returned even when a later call reports
    // another. Callers can therefore write `return r.Fail(...)` without hiding an earlier error.
    std::string Fail(std::string_view key, std::string_view problem) {
        if (error_.empty()) error_ = source_ + ": " + Where(key) + ": " + std::string(problem);
        return error_;
    }
    const std::string& Error() const { return error_; }

    // Refuses keys outside `known`, so a misspelt field is reported instead of ignored.
    void OnlyKeys(std::initializer_list<std::string_view> known) {
        // nlohmann::json keeps its keys sorted, so among several unknown fields the alphabetically
        // first one is reported.
        for (auto it = object_.begin(); it != object_.end(); ++it) {
            bool found = false;
            for (const std::string_view k : known) found = found || it.key() == k;
            if (!found) Fail(it.key(), "unknown field");
        }
    }

    // Reads a number into `out` when present; checks it is finite and within [lo, hi].
    void Number(std::string_view key, float& out, float lo, float hi, bool required = false) {
        const auto it = object_.find(std::string(key));
        // An absent optional field leaves `out` as it was, so the caller's default stands.
        if (it == object_.end()) {
            if (required) Fail(key, "missing");
            return;
        }
        if (!it->is_number()) {
            Fail(key, "expected a number");
            return;
        }
        // The range is tested on the double, before narrowing, so a value such as 1e300 is refused
        // rather than converted. Both bounds are inclusive; a field that must be above 0 needs a
        // further check by the caller.
        const double v = it->get<double>();
        if (!std::isfinite(v) || v < lo || v > hi) {
            Fail(key, fmt::format("{} is outside [{}, {}]", v, lo, hi));
            return;
        }
        out = static_cast<float>(v);
    }

    void Bool(std::string_view key, bool& out) {
        const auto it = object_.find(std::string(key));
        if (it == object_.end()) return;
        // Numbers are not converted: 0 or 1 is an error here.
        if (!it->is_boolean()) {
            Fail(key, "expected true or false");
            return;
        }
        out = it->get<bool>();
    }

    // Null means the key is absent. A key whose value is JSON null still gives a pointer, and the
    // caller's type check then refuses it. The pointer refers into the object being read.
    const Json* Child(std::string_view key) const {
        const auto it = object_.find(std::string(key));
        return it == object_.end() ? nullptr : &*it;
    }

private:
    const Json& object_;
    std::string path_;
    const std::string& source_;
    std::string error_;
};

// The match is exact and case-sensitive, so "Sine" finds nothing.
std::optional<Waveform> WaveformFromName(const std::string& name) {
    static constexpr std::pair<std::string_view, Waveform> kNames[] = {
        {"sine", Waveform::Sine},         {"square", Waveform::Square}, {"saw", Waveform::Saw},
        {"triangle", Waveform::Triangle}, {"noise", Waveform::Noise},
    };
    for (const auto& [n, w] : kNames)
        if (n == name) return w;
    return std::nullopt;
}

// Parses an "envelope" object found at `path`; returns an error message or "".
std::string ReadEnvelope(const Json& json, const std::string& path, const std::string& source,
                         Envelope& out) {
    if (!json.is_object()) return source + ": " + path + ": expected an object";
    FieldReader r(json, path, source);
    r.OnlyKeys({"attack", "decay", "sustain", "release"});
    // Fields left out keep what `out` already holds, so an envelope object only overrides the
    // values it names.
    r.Number("attack", out.attack, 0.0f, kMaxDuration);
    r.Number("decay", out.decay, 0.0f, kMaxDuration);
    r.Number("sustain", out.sustain, 0.0f, 1.0f);
    r.Number("release", out.release, 0.0f, kMaxDuration);
    return r.Error();
}

// Fills `out` and returns "", or returns the error. `clip.duration` must already be checked, since
// it bounds the start and supplies the default duration.
std::string ReadLayer(const Json& json, const std::string& path, const std::string& source,
                      const ClipRecipe& clip, const Envelope& clipEnvelope, RecipeLayer& out) {
    if (!json.is_object()) return source + ": " + path + ": expected an object";
    FieldReader r(json, path, source);
    r.OnlyKeys({"wave", "frequency", "sweepTo", "volume", "start", "duration", "envelope",
                "lowpass", "tremolo"});
    if (!r.Error().empty()) return r.Error();

    const Json* wave = r.Child("wave");
    if (wave == nullptr) return r.Fail("wave", "missing");
    if (!wave->is_string()) return r.Fail("wave", "expected a string");
    const auto waveform = WaveformFromName(wave->get<std::string>());
    if (!waveform)
        return r.Fail("wave", "unknown waveform " + QuoteInput(wave->get<std::string>()) +
                                  " (expected sine, square, saw, triangle or noise)");
    out.wave = *waveform;

    // Noise needs no frequency: without one it gets 0, a new value every sample, instead of the
    // struct's 440. The other waves must state theirs, from 1 Hz up.
    if (out.wave == Waveform::Noise) {
        out.frequency = 0.0f;
        r.Number("frequency", out.frequency, 0.0f, 44100.0f);
    } else {
        r.Number("frequency", out.frequency, 1.0f, kMaxFrequency, /*required=*/true);
    }
    // The accepted range starts at 0, so a recipe asks for no sweep by leaving the field out,
    // which keeps the negative default.
    r.Number("sweepTo", out.sweepTo, 0.0f, kMaxFrequency);
    r.Number("volume", out.volume, 0.0f, 1.0f);
    r.Number("start", out.start, 0.0f, clip.duration);
    // Must come after "start" is read and before "duration": in a 2 s clip, a layer starting at
    // 0.5 defaults to 1.5 s, and an explicit duration then replaces that.
    out.duration = clip.duration - out.start;
    r.Number("duration", out.duration, 0.0f, kMaxDuration);
    r.Number("lowpass", out.lowpass, 0.0f, kMaxFrequency);
    if (!r.Error().empty()) return r.Error();
    // Also catches a layer that starts exactly at the clip's end, where the default duration is 0.
    if (out.duration <= 0.0f) return r.Fail("duration", "must be greater than 0");
    // The slack of 0.1 ms, about four frames at 44100 Hz, absorbs float rounding in the sum.
    if (out.start + out.duration > clip.duration + 1e-4f)
        return r.Fail("duration", fmt::format("start {} + duration {} runs past the clip's {} s",
                                              out.start, out.duration, clip.duration));

    // Copied first so that a layer's own envelope is laid over the clip's: one that gives only
    // "attack" keeps the clip's decay, sustain and release.
    out.envelope = clipEnvelope;
    if (const Json* env = r.Child("envelope")) {
        const std::string e = ReadEnvelope(*env, r.Where("envelope"), source, out.envelope);
        if (!e.empty()) return e;
    }
    if (const Json* tremolo = r.Child("tremolo")) {
        if (!tremolo->is_object()) return r.Fail("tremolo", "expected an object");
        FieldReader t(*tremolo, r.Where("tremolo"), source);
        t.OnlyKeys({"rate", "depth"});
        t.Number("rate", out.tremoloRate, 0.0f, 100.0f, /*required=*/true);
        t.Number("depth", out.tremoloDepth, 0.0f, 1.0f, /*required=*/true);
        // The nested reader stores its errors separately, so checking `r` would miss them.
        if (!t.Error().empty()) return t.Error();
    }
    return {};
}

}  // namespace

tl::expected<ClipRecipe, std::string> ParseClipRecipe(const Json& json, const std::string& source) {
    if (!json.is_object()) return tl::unexpected(source + ": expected a JSON object");
    ClipRecipe recipe;
    FieldReader r(json, "", source);
    r.OnlyKeys({"duration", "volume", "loop", "lowpass", "seed", "envelope", "layers"});
    r.Number("duration", recipe.duration, 0.0f, kMaxDuration, /*required=*/true);
    r.Number("volume", recipe.volume, 0.0f, 1.0f);
    r.Bool("loop", recipe.loop);
    r.Number("lowpass", recipe.lowpass, 0.0f, kMaxFrequency);
    if (!r.Error().empty()) return tl::unexpected(r.Error());
    // Number lets 0 through, so this check makes the lower bound exclusive.
    if (recipe.duration <= 0.0f) return tl::unexpected(r.Fail("duration", "must be greater than 0"));

    if (const Json* seed = r.Child("seed")) {
        // The parser stores a non-negative integer as unsigned, so 7 passes while -1 and 7.0 are
        // refused.
        if (!seed->is_number_unsigned()) return tl::unexpected(r.Fail("seed", "expected an integer >= 0"));
        recipe.seed = seed->get<std::uint64_t>();
    }

    // A loop has no start or end to shape, so its layers default to a flat envelope.
    Envelope clipEnvelope;
    if (recipe.loop) clipEnvelope = Envelope{0.0f, 0.0f, 1.0f, 0.0f};
    // Laid over whichever default was chosen above, so a loop that names only "release" still has
    // no attack or decay.
    if (const Json* env = r.Child("envelope")) {
        const std::string e = ReadEnvelope(*env, "envelope", source, clipEnvelope);
        if (!e.empty()) return tl::unexpected(e);
    }

    const Json* layers = r.Child("layers");
    if (layers == nullptr) return tl::unexpected(r.Fail("layers", "missing"));
    if (!layers->is_array() || layers->empty())
        return tl::unexpected(r.Fail("layers", "expected a non-empty array"));
    if (layers->size() > kMaxLayers)
        return tl::unexpected(r.Fail(
            "layers", fmt::format("at most {} layers, found {}", kMaxLayers, layers->size())));
    float layerSeconds = 0.0f;
    for (std::size_t i = 0; i < layers->size(); ++i) {
        RecipeLayer layer;
        const std::string e = ReadLayer((*layers)[i], fmt::format("layers[{}]", i), source, recipe,
                                        clipEnvelope, layer);
        if (!e.empty()) return tl::unexpected(e);
        layerSeconds += layer.duration;
        recipe.layers.push_back(layer);
    }
    // Four layers of 30 s add up to exactly 120 and pass; a fifth makes 150 and is refused.
    if (layerSeconds > kMaxLayerSeconds)
        return tl::unexpected(r.Fail(
            "layers", fmt::format("the layers last {} s together, more than the {} s a recipe may",
                                  layerSeconds, kMaxLayerSeconds)));
    return recipe;
}

tl::expected<ClipRecipe, std::string> LoadClipRecipe(const std::filesystem::path& file) {
    const std::string name = file.string();
    // Binary mode hands the bytes to the parser without newline translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) return tl::unexpected(name + ": cannot open the file");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return tl::unexpected(name + ": read error");
    const auto json = ParseJson(text.str(), name, JsonComments::Allowed);
    if (!json) return tl::unexpected(json.error());
    try {
        return ParseClipRecipe(*json, name);
    } catch (const Json::exception& e) {
        // Every value is checked before it is read; this only keeps a slip from aborting.
        return tl::unexpected(name + ": unreadable value (" + CutInput(e.what()) + ")");
    }
}

}  // namespace ps
