/*
 * Turns a JSON object into checked emitter settings and stops at the first bad field. FromJson
 * walks the keys and hands each to ReadField, which picks the FieldReader method and the limits
 * for that key. A failed check stores its message in the reader and returns false, and that false
 * travels straight up to FromJson, which returns the message. A target may already be partly
 * written by then, but a half-read config is never returned. The one rule that spans two fields,
 * burst time against duration, runs after the loop.
 */
#include "platform/particles/ParticleEmitterConfig.h"

#include "platform/registry/DataLimits.h"
#include "platform/registry/JsonInput.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string_view>

namespace ps {
namespace {

using nlohmann::json;

constexpr float kStandardGravity = 9.81f;
constexpr double kMaxCount = 100000.0;
constexpr std::size_t kMaxBursts = 256;
constexpr float kMaxDuration = static_cast<float>(limits::kDuration);
constexpr float kMaxSpeed = static_cast<float>(limits::kSpeed);  // start speed, gravity
constexpr float kMaxSize = static_cast<float>(limits::kSize);    // particle sizes
// At 1000 the gravity is 9810 m/s^2, still inside the 10000 per axis documented for the config.
constexpr float kMaxGravityScale = 1000.0f;                      // times standard gravity

// Reads fields one by one and keeps the first error, named after its field.
class FieldReader {
public:
    // Returns false so a check can report and leave in one statement.
    bool Fail(std::string_view field, std::string_view message) {
        if (error.empty()) error = fmt::format("field {}: {}", QuoteInput(field), message);
        return false;
    }

    // Limits are checked on the double, so nothing past them (nor anything that would overflow
    // a float) is converted.
    bool Number(const json& value, std::string_view field, float& out, float min, float max) {
        if (!value.is_number()) return Fail(field, "expected a number");
        const double v = value.get<double>();
        // NaN compares false with both limits, so without this test it would pass them.
        if (!std::isfinite(v)) return Fail(field, "must be a finite number");
        if (v < min) {
            return Fail(field, min == 0.0f ? fmt::format("must not be negative (got {})", v)
                                           : fmt::format("must be at least {} (got {})", min, v));
        }
        if (v > max) return Fail(field, fmt::format("must be at most {} (got {})", max, v));
        out = static_cast<float>(v);
        return true;
    }

    bool Positive(const json& value, std::string_view field, float& out, float max) {
        // Zero passes Number and is refused below on the converted float. That also catches a tiny
        // input such as 1e-60, which is above 0 as a double but becomes 0 as a float.
        if (!Number(value, field, out, 0.0f, max)) return false;
        if (out <= 0.0f) return Fail(field, "must be greater than 0");
        return true;
    }

    bool Count(const json& value, std::string_view field, std::uint32_t& out) {
        if (!value.is_number()) return Fail(field, "expected a whole number");
        const double v = value.get<double>();
        // Infinity equals its own floor, so it needs the separate test. 3.0 counts as whole, 2.5
        // does not.
        if (!std::isfinite(v) || v != std::floor(v)) return Fail(field, "expected a whole number");
        if (v < 0) return Fail(field, fmt::format("must not be negative (got {})", v));
        // The cap also keeps the cast below within 32 bits.
        if (v > kMaxCount) return Fail(field, fmt::format("must be at most {}", kMaxCount));
        out = static_cast<std::uint32_t>(v);
        return true;
    }

    bool Bool(const json& value, std::string_view field, bool& out) {
        if (!value.is_boolean()) return Fail(field, "expected true or false");
        out = value.get<bool>();
        return true;
    }

    // A number (min == max) or [min, max], each at most `max`.
    bool Range(const json& value, std::string_view field, FloatRange& out, bool positive,
               float max) {
        float lo = 0.0f;
        float hi = 0.0f;
        // Reads one bound. `positive` decides whether 0 is allowed: a start speed may be 0, a
        // lifetime may not, because the simulation divides by it.
        const auto one = [&](const json& v, float& o) {
            return positive ? Positive(v, field, o, max) : Number(v, field, o, 0.0f, max);
        };
        if (value.is_array()) {
            if (value.size() != 2) return Fail(field, "expected a number or [min, max]");
            if (!one(value[0], lo) || !one(value[1], hi)) return false;
            if (lo > hi) return Fail(field, fmt::format("min {} is greater than max {}", lo, hi));
        } else {
            // Number would refuse this too, but its message would not mention the [min, max] form.
            if (!value.is_number()) return Fail(field, "expected a number or [min, max]");
            if (!one(value, lo)) return false;
            hi = lo;
        }
        // Written only once both bounds have passed, so a failed read leaves the old range in
        // place.
        out = {lo, hi};
        return true;
    }

    bool Vector(const json& value, std::string_view field, Vec3& out, float limit) {
        if (!value.is_array() || value.size() != 3) return Fail(field, "expected [x, y, z]");
        for (int i = 0; i < 3; ++i) {
            if (!Number(value[i], field, out[i], -limit, limit)) return false;
        }
        return true;
    }

    bool Colour(const json& value, std::string_view field, Color& out) {
        if (!value.is_array() || (value.size() != 3 && value.size() != 4)) {
            return Fail(field, "expected [r, g, b] or [r, g, b, a]");
        }
        // Starts at 1 in every channel, so a three-element colour gets alpha 1: [1, 0, 0] becomes
        // (1, 0, 0, 1).
        Color c(1.0f);
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!Number(value[i], field, c[static_cast<int>(i)], 0.0f, 1.0f)) return false;
        }
        out = c;
        return true;
    }

    bool Bursts(const json& value, std::vector<ParticleBurst>& out) {
        if (!value.is_array()) return Fail("bursts", "expected an array of {time, count}");
        if (value.size() > kMaxBursts)
            return Fail("bursts",
                        fmt::format("at most {} bursts, found {}", kMaxBursts, value.size()));
        out.clear();
        for (std::size_t i = 0; i < value.size(); ++i) {
            const std::string field = fmt::format("bursts[{}]", i);
            const json& item = value[i];
            if (!item.is_object()) return Fail(field, "expected {\"time\": s, \"count\": n}");
            // A missing key keeps its default: {"count": 30} fires at time 0, and a burst with
            // only a time emits nothing.
            ParticleBurst burst;
            for (const auto& [key, v] : item.items()) {
                const std::string sub = field + "." + CutInput(key);
                if (key == "time") {
                    // Only the general limit is checked here, since the duration may not have been
                    // read yet.
                    if (!Number(v, sub, burst.time, 0.0f, kMaxDuration)) return false;
                } else if (key == "count") {
                    if (!Count(v, sub, burst.count)) return false;
                } else {
                    return Fail(sub, "unknown field");
                }
            }
            out.push_back(burst);
        }
        return true;
    }

    std::string error;
};

bool ReadField(FieldReader& r, ParticleEmitterConfig& c, const std::string& key, const json& v) {
    if (key == "bursts") return r.Bursts(v, c.bursts);
    // Unlike a count, a rate may be fractional: 0.5 gives one particle every two seconds.
    if (key == "rateOverTime") return r.Number(v, key, c.rateOverTime, 0.0f, kMaxCount);
    if (key == "duration") return r.Positive(v, key, c.duration, kMaxDuration);
    if (key == "looping") return r.Bool(v, key, c.looping);
    if (key == "lifetime") return r.Range(v, key, c.lifetime, true, kMaxDuration);
    if (key == "startSpeed") return r.Range(v, key, c.startSpeed, false, kMaxSpeed);
    if (key == "coneAngle") return r.Number(v, key, c.coneAngleDegrees, 0.0f, 180.0f);
    if (key == "direction") {
        if (!r.Vector(v, key, c.direction, static_cast<float>(limits::kDistance))) return false;
        const float length = glm::length(c.direction);
        // Written as a negated comparison so that a NaN length fails too; the finite test catches
        // a length that overflowed.
        if (!(length > 1e-6f) || !std::isfinite(length)) return r.Fail(key, "must not be zero");
        // The simulation takes the arc cosine of this vector's dot product with up, so it must
        // have unit length. [0, 2, 0] becomes [0, 1, 0].
        c.direction /= length;
        return true;
    }
    if (key == "gravity") {
        if (v.is_number()) {
            float scale = 0.0f;
            if (!r.Number(v, key, scale, -kMaxGravityScale, kMaxGravityScale)) return false;
            // A scale of 1 gives (0, -9.81, 0); a negative scale pulls upward, so -0.5 gives
            // +4.905 on y.
            c.gravity = Vec3(0.0f, -kStandardGravity * scale, 0.0f);
            return true;
        }
        return r.Vector(v, key, c.gravity, kMaxSpeed);
    }
    if (key == "startSize") return r.Number(v, key, c.startSize, 0.0f, kMaxSize);
    if (key == "endSize") return r.Number(v, key, c.endSize, 0.0f, kMaxSize);
    if (key == "startColor") return r.Colour(v, key, c.startColor);
    if (key == "endColor") return r.Colour(v, key, c.endColor);
    if (key == "maxParticles") return r.Count(v, key, c.maxParticles);
    if (key == "playOnAwake") return r.Bool(v, key, c.playOnAwake);
    if (key == "simulationSpace") {
        // Comparing with a string is simply false for a value of another type, so a number here
        // ends in the error below without throwing.
        if (v == "world") {
            c.space = SimulationSpace::World;
        } else if (v == "local") {
            c.space = SimulationSpace::Local;
        } else {
            return r.Fail(key, "expected \"world\" or \"local\"");
        }
        return true;
    }
    return r.Fail(key, "unknown field");
}

}  // namespace

tl::expected<ParticleEmitterConfig, std::string> ParticleEmitterConfig::FromJson(
    const nlohmann::json& json) {
    // Needed before the loop because items() also accepts arrays and single values. An empty
    // object passes and yields the defaults.
    if (!json.is_object()) return tl::unexpected(std::string("particle emitter: expected an object"));
    ParticleEmitterConfig config;
    FieldReader reader;
    try {
        for (const auto& [key, value] : json.items()) {
            if (!ReadField(reader, config, key, value)) return tl::unexpected(reader.error);
        }
    } catch (const json::exception& e) {
        // Every value is checked before it is read; this only keeps a slip from aborting.
        return tl::unexpected("particle emitter: unreadable value (" + CutInput(e.what()) + ")");
    }
    // Waits for the whole object because keys arrive sorted, "bursts" before "duration".
    for (std::size_t i = 0; i < config.bursts.size(); ++i) {
        // Equality is refused as well: the simulation fires bursts in a half-open interval that
        // ends at the duration, so with a duration of 5 a burst at 5 would never fire, while one
        // at 4.9 does.
        if (config.bursts[i].time >= config.duration) {
            // The reader's error is still empty here, since any earlier failure has already
            // returned, so this message is the one kept.
            reader.Fail(fmt::format("bursts[{}].time", i),
                        fmt::format("{} s is not inside the {} s duration", config.bursts[i].time,
                                    config.duration));
            return tl::unexpected(reader.error);
        }
    }
    return config;
}

}  // namespace ps
