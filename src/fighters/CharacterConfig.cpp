/*
 * Builds a fighter's configuration from JSON and rejects it at the first error. Load picks the
 * class from "type", refuses unknown keys, then reads each value through ReadValue, which checks
 * presence, kind and range. The table kFields drives both the key check and the reading, so its
 * order matters. Success yields a shared pointer to const, so callers cannot alter the tuning
 * through it.
 */
#include "fighters/CharacterConfig.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/registry/DataLimits.h"
#include "platform/registry/JsonInput.h"

namespace ps {

namespace {
struct ValueField {
    const char* key;
    double max;  // the value is a number from 0 to this
};
// Every tuning value, with its upper limit (see docs/data-files.md).
constexpr ValueField kFields[] = {
    {"_moveSpeed", limits::kSpeed},            // [m/s]
    {"_rotateSpeed", limits::kTurnSpeed},      // [deg/s]
    {"_scorePerEnemy", limits::kAmount},       // score per strike
    {"_ultimatePerEnemy", limits::kAmount},    // ultimate charge per strike
    {"_ultimateDuration", limits::kDuration},  // [s]
    {"_animSpeedMultiplier", limits::kSpeedFactor},
    {"_maxVelocityChange", limits::kSpeed},  // [m/s] per physics step; PlayerConfig only
};

// Returns an empty string on success; on failure returns the message and leaves `out` untouched.
std::string ReadValue(const Json& json, const ValueField& field, float& out) {
    const auto it = json.find(field.key);
    if (it == json.end()) return std::string(field.key) + ": missing";
    if (!it->is_number()) return std::string(field.key) + ": expected a number";
    const double v = it->get<double>();
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // rejected as well.
    if (!(v >= 0.0 && v <= field.max))
        return fmt::format("{}: must be a number from 0 to {}, found {}", field.key, field.max,
                           DescribeJson(*it));
    out = static_cast<float>(v);
    return {};
}
}  // namespace

tl::expected<std::shared_ptr<const CharacterConfig>, std::string> CharacterConfig::Load(
    const Json& json, const std::string& label) {
    // Puts the label in front, so a message reads like "label: _moveSpeed: missing".
    auto fail = [&](const std::string& m) { return tl::unexpected(label + ": " + m); };
    if (!json.is_object()) return fail("expected an object");
    const auto typeIt = json.find("type");
    // A missing or non-string type becomes empty and ends in the same error as an unknown one.
    const std::string type =
        typeIt != json.end() && typeIt->is_string() ? typeIt->get<std::string>() : std::string();
    std::shared_ptr<CharacterConfig> config;
    // The first six table entries are shared by both kinds; the seventh counts only for
    // PlayerConfig, so _maxVelocityChange in an AiConfig is reported as an unknown field.
    std::size_t fieldCount = 6;
    if (type == "PlayerConfig") {
        config = std::make_shared<PlayerConfig>();
        fieldCount = 7;
    } else if (type == "AiConfig") {
        config = std::make_shared<AiConfig>();
    } else {
        return fail("type: expected \"PlayerConfig\" or \"AiConfig\"");
    }
    const ValueField* fields = kFields;
    for (const auto& [key, value] : json.items()) {
        if (key == "type" || key == "comment") continue;
        if (std::none_of(fields, fields + fieldCount,
                         [&name = key](const ValueField& f) { return name == f.key; }))
            return fail(CutInput(key) + ": unknown field");
    }
    // Must keep the order of the first six kFields entries, since slot i receives the value of
    // field i.
    float* slots[] = {&config->_moveSpeed, &config->_rotateSpeed, &config->_scorePerEnemy,
                      &config->_ultimatePerEnemy, &config->_ultimateDuration, &config->_animSpeedMultiplier};
    for (std::size_t i = 0; i < 6; ++i)
        if (auto e = ReadValue(json, kFields[i], *slots[i]); !e.empty()) return fail(e);
    if (auto* player = dynamic_cast<PlayerConfig*>(config.get()))
        if (auto e = ReadValue(json, kFields[6], player->_maxVelocityChange); !e.empty())
            return fail(e);
    return std::shared_ptr<const CharacterConfig>(std::move(config));
}

}  // namespace ps
