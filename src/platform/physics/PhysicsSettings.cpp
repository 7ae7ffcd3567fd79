/*
 * Turns a JSON settings file into gravity and a layer matrix. Load reads the text and hands it to
 * Parse, which starts from the defaults, overrides what the file gives and stops at the first
 * error. An error discards everything read so far, so a caller gets either a complete result or a
 * message, never a half-applied file. Layer pairs go through ReadLayer and then SetLayersCollide,
 * which writes both halves of the matrix.
 */
#include "platform/physics/PhysicsSettings.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/registry/DataLimits.h"
#include "platform/registry/JsonInput.h"
#include "platform/scene/Layers.h"

namespace ps {

namespace {
using Json = nlohmann::json;

// Layer pairs one file may list: each of the 528 pairs of 32 layers about twice.
constexpr std::size_t kMaxIgnoredPairs = 1024;

// Accepts an integer or a layer name; `where` is the prefix that places the error, such as "file:
// ignore[2][0]". A number written as 3.0 is a float to the JSON library, so it falls through to
// the last message.
tl::expected<int, std::string> ReadLayer(const Json& v, const std::string& where) {
    if (v.is_number_integer()) {
        if (const auto n = IntegerIn(v, 0, 31)) return static_cast<int>(*n);
        return tl::unexpected(where + ": layer number " + DescribeJson(v) + " is outside 0-31");
    }
    if (v.is_string()) {
        if (auto layer = Layers::NameToLayer(v.get<std::string>())) return *layer;
        return tl::unexpected(where + ": unknown layer " + DescribeJson(v));
    }
    return tl::unexpected(where + ": expected a layer name or number, found " + DescribeJson(v));
}
}  // namespace

std::array<std::uint32_t, 32> PhysicsSettings::AllCollide() {
    std::array<std::uint32_t, 32> rows{};
    // Sets the diagonal too, so a layer collides with itself until a pair such as [4, 4] is
    // ignored.
    rows.fill(0xFFFFFFFFu);
    return rows;
}

bool PhysicsSettings::LayersCollide(int a, int b) const {
    // Besides giving unknown layers no collisions, this guards the array index and the shift,
    // which is undefined for a 32-bit value at 32 or more.
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
    return (collides[a] >> b) & 1u;
}

void PhysicsSettings::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    // Both rows change together, so the answer for (a, b) equals the one for (b, a). Ignoring 3
    // and 5 in a full matrix clears bit 5 of row 3, giving 0xFFFFFFDF, and bit 3 of row 5, giving
    // 0xFFFFFFF7. When a equals b, both lines touch the same bit.
    if (collide) {
        collides[a] |= 1u << b;
        collides[b] |= 1u << a;
    } else {
        collides[a] &= ~(1u << b);
        collides[b] &= ~(1u << a);
    }
}

tl::expected<PhysicsSettings, std::string> PhysicsSettings::Parse(const std::string& text,
                                                                  const std::string& file) {
    const auto parsed = ParseJson(text, file);
    if (!parsed) return tl::unexpected(parsed.error());
    const Json& root = *parsed;
    if (!root.is_object()) return tl::unexpected(file + ": expected an object at the top");
    PhysicsSettings settings;
    if (auto it = root.find("gravity"); it != root.end()) {
        const Json& g = *it;
        if (!g.is_array() || g.size() != 3)
            return tl::unexpected(file + ": gravity: expected [x, y, z], found " + DescribeJson(g));
        for (int i = 0; i < 3; ++i) {
            // Checked on the double: a value past the limit would overflow the float.
            if (!g[i].is_number() || !(std::fabs(g[i].get<double>()) <= limits::kSpeed))
                return tl::unexpected(file + ": gravity[" + std::to_string(i) +
                                      "]: expected a number from " +
                                      fmt::format("{} to {}", -limits::kSpeed, limits::kSpeed) +
                                      ", found " + DescribeJson(g[i]));
            settings.gravity[i] = static_cast<float>(g[i].get<double>());
        }
    }
    if (auto it = root.find("ignore"); it != root.end()) {
        if (!it->is_array())
            return tl::unexpected(file + ": ignore: expected a list of layer pairs");
        // Tested before the loop, so an oversized list is refused without reading its pairs.
        if (it->size() > kMaxIgnoredPairs)
            return tl::unexpected(file + ": ignore: at most " + std::to_string(kMaxIgnoredPairs) +
                                  " pairs, found " + std::to_string(it->size()));
        for (std::size_t i = 0; i < it->size(); ++i) {
            const Json& pair = (*it)[i];
            const std::string where = file + ": ignore[" + std::to_string(i) + "]";
            if (!pair.is_array() || pair.size() != 2)
                return tl::unexpected(where + ": expected a pair of layers, found " +
                                      DescribeJson(pair));
            auto a = ReadLayer(pair[0], where + "[0]");
            if (!a) return tl::unexpected(a.error());
            auto b = ReadLayer(pair[1], where + "[1]");
            if (!b) return tl::unexpected(b.error());
            // Repeated or reversed pairs do no harm, since clearing a cleared bit changes nothing.
            settings.SetLayersCollide(*a, *b, false);
        }
    }
    // A misspelt key is an error, not a setting silently left at its default. This runs last, so a
    // bad value in a known field is reported first.
    for (const auto& [key, value] : root.items())
        if (key != "gravity" && key != "ignore")
            return tl::unexpected(file + ": " + CutInput(key) + ": unknown field");
    return settings;
}

PhysicsSettings PhysicsSettings::Load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that exists but cannot be opened also takes this silent path.
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = Parse(text.str(), path.string());
    if (!parsed) {
        log::Error("physics settings: {} (defaults used)", parsed.error());
        return {};
    }
    return *parsed;
}

}  // namespace ps
