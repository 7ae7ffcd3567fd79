/*
 * Feeds JSON to ParticleEmitterConfig::FromJson and checks both of its outcomes: a config with
 * converted values, or an error text that names the offending field. The first test covers
 * defaults and conversions, the second covers wrong types, ranges and misspelt keys, and the third
 * covers upper limits. The error cases are tables, so a new rule usually needs just one more row.
 */
#include "platform/particles/ParticleEmitterConfig.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace ps {
namespace {

using nlohmann::json;

TEST(ParticleEmitterConfig, EmptyObjectGivesDefaultsAndFieldsAreRead) {
    auto defaults = ParticleEmitterConfig::FromJson(json::object());
    // GoogleTest evaluates the streamed operands only when the assertion fails, so error() is not
    // called on a successful result.
    ASSERT_TRUE(defaults.has_value()) << defaults.error();
    EXPECT_EQ(defaults->maxParticles, ParticleEmitterConfig{}.maxParticles);
    EXPECT_TRUE(defaults->looping);

    // Several fields accept more than one form. A lone number such as startSpeed 3 sets the
    // range's max to 3, while [1, 2] gives min and max separately; a colour with three components
    // gets alpha 1; and a numeric gravity of 2 becomes 2 * -9.81 = -19.62 along y.
    auto config = ParticleEmitterConfig::FromJson(json::parse(R"({
        "bursts": [{"time": 0.5, "count": 12}], "rateOverTime": 4, "duration": 2,
        "looping": false, "lifetime": [1, 2], "startSpeed": 3, "coneAngle": 180,
        "direction": [0, 0, 2], "gravity": 2, "startSize": 0.5, "endSize": 0,
        "startColor": [1, 0.5, 0], "endColor": [0, 0, 0, 0], "maxParticles": 50,
        "playOnAwake": false, "simulationSpace": "local"})"));
    ASSERT_TRUE(config.has_value()) << config.error();
    ASSERT_EQ(config->bursts.size(), 1u);
    EXPECT_EQ(config->bursts[0].count, 12u);
    EXPECT_FLOAT_EQ(config->bursts[0].time, 0.5f);
    EXPECT_FALSE(config->looping);
    EXPECT_FLOAT_EQ(config->lifetime.min, 1.0f);
    EXPECT_FLOAT_EQ(config->lifetime.max, 2.0f);
    EXPECT_FLOAT_EQ(config->startSpeed.max, 3.0f);
    EXPECT_EQ(config->direction, Vec3(0, 0, 1));  // normalised
    EXPECT_FLOAT_EQ(config->gravity.y, -19.62f);  // multiplier of standard gravity
    EXPECT_EQ(config->startColor, Color(1, 0.5f, 0, 1));
    EXPECT_EQ(config->space, SimulationSpace::Local);
    EXPECT_FALSE(config->playOnAwake);

    // A gravity given as three numbers is taken as the acceleration itself, with no scaling by
    // 9.81.
    auto vectorGravity = ParticleEmitterConfig::FromJson(json{{"gravity", {1, -2, 3}}});
    ASSERT_TRUE(vectorGravity.has_value());
    EXPECT_EQ(vectorGravity->gravity, Vec3(1, -2, 3));
}

TEST(ParticleEmitterConfig, ErrorsNameTheField) {
    struct Case {
        json input;
        const char* field;
    };
    // Nothing is coerced or ignored: 1 is no boolean, 1.5 is no particle count, and an unknown key
    // is an error, so a typo can't silently leave a default in place. In nested errors the index
    // counts from zero; the bad second burst is reported as bursts[1].
    const Case cases[] = {
        {json{{"lifetime", -1}}, "'lifetime'"},
        {json{{"lifetime", {2, 1}}}, "'lifetime'"},
        {json{{"lifetime", 0}}, "'lifetime'"},
        {json{{"rateOverTime", std::nan("")}}, "'rateOverTime'"},
        {json{{"startSpeed", -3}}, "'startSpeed'"},
        {json{{"duration", 0}}, "'duration'"},
        {json{{"duration", "long"}}, "'duration'"},
        {json{{"coneAngle", 200}}, "'coneAngle'"},
        {json{{"direction", {0, 0, 0}}}, "'direction'"},
        {json{{"startSize", -0.5}}, "'startSize'"},
        {json{{"endColor", {2, 0, 0}}}, "'endColor'"},
        {json{{"maxParticles", 1.5}}, "'maxParticles'"},
        {json{{"maxParticles", -1}}, "'maxParticles'"},
        {json{{"looping", 1}}, "'looping'"},
        {json{{"simulationSpace", "galaxy"}}, "'simulationSpace'"},
        {json::parse(R"({"bursts": [{"time": 0, "count": 1}, {"count": -3}]})"),
         "'bursts[1].count'"},
        {json::parse(R"({"bursts": [{"time": 9}]})"), "'bursts[0].time'"},  // past duration 5
        {json::parse(R"({"bursts": [{"tiem": 1}]})"), "'bursts[0].tiem'"},
        {json{{"lifetme", 1}}, "'lifetme'"},
    };
    for (const Case& c : cases) {
        auto result = ParticleEmitterConfig::FromJson(c.input);
        ASSERT_FALSE(result.has_value()) << c.input.dump();
        EXPECT_NE(result.error().find(c.field), std::string::npos)
            << c.input.dump() << " -> " << result.error();
    }
    // The root must be an object; even an empty array is refused.
    EXPECT_FALSE(ParticleEmitterConfig::FromJson(json::array()).has_value());
}

// Values that are finite as doubles but overflow a float once scaled, and counts or durations
// that would stall the game: each names its field.
TEST(ParticleEmitterConfig, ValuesThatWouldOverflowOrStallAreRefused) {
    // A null message marks a row that has to load, which shows that the limits don't reject
    // ordinary input.
    struct Case {
        json input;
        const char* message;
    };
    // Limits are needed even where a value fits a float. The largest float is about 3.4e38, so a
    // direction component of 3e38 is representable, but its square is not, and normalising the
    // vector would fail. Gravity has separate limits for its two forms: 1000 as a multiplier,
    // 10000 per component as a vector.
    const Case cases[] = {
        {json{{"gravity", 1e38}}, "field 'gravity': must be at most 1000"},  // times 9.81: inf
        {json{{"gravity", {0, -1e39, 0}}}, "field 'gravity': must be at least -10000"},
        {json{{"startSpeed", 3e38}}, "field 'startSpeed': must be at most 10000"},
        {json{{"startSize", 1e30}}, "field 'startSize': must be at most 10000"},
        {json{{"endSize", 1e30}}, "field 'endSize': must be at most 10000"},
        {json{{"lifetime", {1, 1e30}}}, "field 'lifetime': must be at most 3600"},
        {json{{"duration", 1e9}}, "field 'duration': must be at most 3600"},
        {json{{"direction", {3e38, 3e38, 3e38}}}, "field 'direction': must be at most 1000000"},
        {json{{"bursts", json::array({json{{"time", 0}, {"count", 1}}})}}, nullptr},  // fine
    };
    for (const Case& c : cases) {
        auto result = ParticleEmitterConfig::FromJson(c.input);
        if (!c.message) {
            EXPECT_TRUE(result.has_value()) << c.input.dump() << " -> " << result.error();
            continue;
        }
        ASSERT_FALSE(result.has_value()) << c.input.dump();
        EXPECT_NE(result.error().find(c.message), std::string::npos)
            << c.input.dump() << " -> " << result.error();
    }
    json bursts = json::array();
    // One more than the limit of 256, so this fails if the check is off by one. The bursts are
    // valid in themselves, which leaves their number as the only reason to refuse.
    for (int i = 0; i < 257; ++i) bursts.push_back({{"time", 0}, {"count", 1}});
    auto many = ParticleEmitterConfig::FromJson(json{{"bursts", bursts}});
    ASSERT_FALSE(many.has_value());
    EXPECT_NE(many.error().find("at most 256 bursts, found 257"), std::string::npos)
        << many.error();
}

}  // namespace
}  // namespace ps
