/*
 * Checks how controller JSON turns into an AnimatorControllerAsset, from an already parsed value
 * (FromJson), from text (Parse) and from disk (LoadFile). ValidController supplies the one good
 * document: the first test loads it untouched, and the two table-driven tests spoil a fresh copy
 * per case and search the error for the expected words. Edits and messages address items by index,
 * such as states[0], so reordering the document changes what the cases mean. The last test mostly
 * works on raw text, since truncated input and numbers beyond a double cannot be held in a json
 * value.
 */
#include "platform/animation/AnimatorControllerAsset.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace ps {
namespace {

using nlohmann::json;

// A small valid controller; each malformed case below breaks one thing in it.
json ValidController() {
    // The text is parsed again on each call, so a caller may edit its result freely. Order matters
    // here: state "a" is states[0], the looping clip is clips[0] and the float parameter is
    // parameters[2]. The events stand in reverse time order and "arm" is left out of parts on
    // purpose, because the loading test depends on both.
    return json::parse(R"({
      "parameters": [
        {"name": "go", "type": "bool"},
        {"name": "level", "type": "int", "default": 2},
        {"name": "speed", "type": "float", "default": 1.5},
        {"name": "fire", "type": "trigger"}
      ],
      "parts": [{"name": "body", "position": [0, 1, 0]}, {"name": "head", "parent": "body"}],
      "clips": [
        {"name": "still", "length": 1, "loop": true,
         "tracks": {"body": {"position": [{"time": 0, "value": [0, 0, 0]},
                                          {"time": 1, "value": [0, 1, 0]}]}},
         "events": [{"time": 0.8, "op": "Late"}, {"time": 0.2, "op": "Early"}]},
        {"name": "wave", "length": 2,
         "tracks": {"arm": {"rotation": [{"time": 0, "value": [0, 90, 0]}]}}}
      ],
      "states": [
        {"name": "a", "clip": "still", "speedParam": "speed", "behaviours": ["Hello"],
         "transitions": [{"target": "b", "conditions": [{"param": "go", "mode": "if"}],
                          "duration": 0.25}]},
        {"name": "b", "clip": "wave",
         "transitions": [{"target": "a", "hasExitTime": true, "exitTime": 0.9,
                          "conditions": [{"param": "level", "mode": "greater", "threshold": 1}]}]}
      ],
      "anyState": [{"target": "a", "conditions": [{"param": "fire", "mode": "if"}],
                    "canTransitionToSelf": true}],
      "defaultState": "a"
    })");
}

TEST(AnimatorControllerAsset, LoadsAValidController) {
    const auto asset = AnimatorControllerAsset::FromJson(ValidController(), "test.json");
    // Stops the test on a failed load, because the lines below read through the asset; the
    // loader's message is printed as the reason.
    ASSERT_TRUE(asset) << asset.error();
    ASSERT_EQ(asset->parameters.size(), 4u);
    EXPECT_EQ(asset->parameters[1].defaultValue.i, 2);
    EXPECT_FLOAT_EQ(asset->parameters[2].defaultValue.f, 1.5f);
    EXPECT_EQ(asset->parameters[3].type, ParamType::Trigger);

    // "arm" is not listed under parts: a track using it adds it with an identity rest pose.
    ASSERT_EQ(asset->parts.size(), 3u);
    // Names are resolved to indices while loading: "head" gives its parent as "body", which is
    // parts[0], so the stored value is 0.
    EXPECT_EQ(asset->parts[1].parent, 0);
    EXPECT_EQ(asset->parts[2].name, "arm");
    EXPECT_EQ(asset->parts[0].rest.position, Vec3(0, 1, 0));

    // Euler degrees in the file become quaternions; events are sorted by time.
    const QuatKey& key = asset->clips[1].tracks[0].rotation[0];
    // A turn of 90 degrees about Y carries +Z onto +X, so x should be 1. Had the 90 been taken as
    // radians, x would be sin(90), about 0.894, and the check would fail.
    const Vec3 forward = key.value * Vec3(0, 0, 1);
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    // The file lists "Late" at 0.8 before "Early" at 0.2, so finding "Early" at index 0 shows that
    // the order comes from the times and not from the file.
    EXPECT_EQ(asset->clips[0].events[0].op, "Early");

    const AnimatorState& a = asset->states[0];
    // Like a parent, the speed parameter is kept as an index: "speed" is the third entry in
    // parameters, hence 2.
    EXPECT_EQ(a.speedParam, 2);
    EXPECT_EQ(a.behaviours, std::vector<std::string>{"Hello"});
    EXPECT_FLOAT_EQ(a.transitions[0].duration, 0.25f);
    EXPECT_TRUE(asset->states[1].transitions[0].hasExitTime);
    EXPECT_TRUE(asset->anyStateTransitions[0].canTransitionToSelf);
}

// One row of a table: breakIt changes the document in place, and message is then searched for in
// the load error. The text in what only labels a failing row in the test output.
struct MalformedCase {
    const char* what;
    std::function<void(json&)> breakIt;
    const char* message;  // the whole message must contain this
};

TEST(AnimatorControllerAsset, MalformedControllersNameTheFieldPath) {
    // Messages that begin with "test.json: " also pin the source name that goes in front of the
    // path; the others pin only the path and the reason. To add a row, spoil a single thing, since
    // a load reports one error string and a second mistake could be the one it names.
    const MalformedCase cases[] = {
        {"unknown parameter in a condition",
         [](json& j) { j["states"][0]["transitions"][0]["conditions"][0]["param"] = "atack"; },
         "test.json: states[0].transitions[0].conditions[0].param: unknown parameter 'atack'"},
        {"negative cross-fade",
         [](json& j) { j["states"][0]["transitions"][0]["duration"] = -0.1; },
         "test.json: states[0].transitions[0].duration: must not be negative"},
        {"zero clip length", [](json& j) { j["clips"][0]["length"] = 0; },
         "test.json: clips[0].length: must be at least 0.001 s"},
        {"clip length too short to divide by", [](json& j) { j["clips"][0]["length"] = 1e-40; },
         "test.json: clips[0].length: must be at least 0.001 s"},
        {"key past the clip end",
         [](json& j) { j["clips"][0]["tracks"]["body"]["position"][1]["time"] = 1.5; },
         "clips[0].tracks.body.position[1].time: 1.5 is past the clip length 1"},
        {"keys out of order",
         [](json& j) { j["clips"][0]["tracks"]["body"]["position"][1]["time"] = 0; },
         "clips[0].tracks.body.position[1].time: key times must increase"},
        {"event past the clip end", [](json& j) { j["clips"][0]["events"][0]["time"] = 3; },
         "clips[0].events[0].time"},
        {"unknown target state",
         [](json& j) { j["states"][0]["transitions"][0]["target"] = "nowhere"; },
         "states[0].transitions[0].target: unknown state 'nowhere'"},
        {"numeric mode on a bool",
         [](json& j) { j["states"][0]["transitions"][0]["conditions"][0]["mode"] = "greater"; },
         "states[0].transitions[0].conditions[0].mode: mode 'greater' does not apply to bool"},
        {"missing threshold",
         [](json& j) { j["states"][1]["transitions"][0]["conditions"][0].erase("threshold"); },
         "states[1].transitions[0].conditions[0].threshold: missing"},
        {"fractional int threshold",
         [](json& j) { j["states"][1]["transitions"][0]["conditions"][0]["threshold"] = 1.5; },
         "states[1].transitions[0].conditions[0].threshold: expected an integer"},
        {"wrong value type", [](json& j) { j["states"][0]["speed"] = "fast"; },
         "states[0].speed: expected a number, found string"},
        {"negative speed", [](json& j) { j["states"][0]["speed"] = -1; },
         "states[0].speed: must not be negative"},
        {"misspelt field", [](json& j) { j["states"][1]["transitions"][0]["hasExitTme"] = true; },
         "states[1].transitions[0].hasExitTme: unknown field"},
        {"exit time on an any-state transition",
         [](json& j) { j["anyState"][0]["hasExitTime"] = true; },
         "anyState[0].hasExitTime: unknown field"},
        {"transition that would always fire",
         [](json& j) { j["states"][0]["transitions"][0].erase("conditions"); },
         "states[0].transitions[0]: needs at least one condition or an exit time"},
        {"speed parameter of the wrong type", [](json& j) { j["states"][0]["speedParam"] = "go"; },
         "states[0].speedParam: parameter 'go' is not a float"},
        {"duplicate state", [](json& j) { j["states"][1]["name"] = "a"; },
         "states[1].name: duplicate state name 'a'"},
        {"unknown default state", [](json& j) { j["defaultState"] = "z"; },
         "test.json: defaultState: unknown state 'z'"},
        {"missing states", [](json& j) { j.erase("states"); }, "test.json: states: missing"},
        {"unknown parameter type", [](json& j) { j["parameters"][0]["type"] = "string"; },
         "parameters[0].type: unknown parameter type 'string'"},
        {"part that is its own ancestor", [](json& j) { j["parts"][0]["parent"] = "head"; },
         "parts[1].parent: 'head' would be its own ancestor"},
        {"vector of two numbers",
         [](json& j) {
             // In nlohmann::json a braced list of plain numbers becomes an array, so this stores
             // [0, 1], one component short of a position.
             j["parts"][0]["position"] = {0, 1};
         },
         "parts[0].position: expected an array of 3 numbers"},
    };
    for (const MalformedCase& c : cases) {
        // Built inside the loop so that one row's damage does not carry over into the next.
        json j = ValidController();
        c.breakIt(j);
        const auto asset = AnimatorControllerAsset::FromJson(j, "test.json");
        // A load that succeeds has no error to read, so this must stop the test before the next
        // check. A wrong message is only an EXPECT failure, which lets the remaining rows run.
        ASSERT_FALSE(asset) << c.what << ": loaded";
        EXPECT_NE(asset.error().find(c.message), std::string::npos)
            << c.what << ": got \"" << asset.error() << "\"";
    }
}

// Repeats `item` n times in an array.
json Repeated(const json& item, std::size_t n) {
    // A default-constructed json is null; starting from an explicit array makes n = 0 give []
    // instead.
    json out = json::array();
    for (std::size_t i = 0; i < n; ++i) out.push_back(item);
    return out;
}

TEST(AnimatorControllerAsset, CountsDurationsAndSizesHaveUpperLimits) {
    // The repeated lists go just one past their limit (257 for 256, 65 for 64, 17 for 16), so an
    // off-by-one in a limit shows up. The 257 copied states also share the name "a", yet the
    // expected message is the count, so the size has to be reported ahead of the duplicate name.
    const MalformedCase cases[] = {
        {"clip of more than an hour", [](json& j) { j["clips"][0]["length"] = 4000; },
         "clips[0].length: must be at most 3600 s"},
        {"playback speed", [](json& j) { j["states"][0]["speed"] = 1e9; },
         "states[0].speed: must be at most 100"},
        {"cross-fade", [](json& j) { j["states"][0]["transitions"][0]["duration"] = 1e9; },
         "states[0].transitions[0].duration: must be at most 3600"},
        {"exit time", [](json& j) { j["states"][1]["transitions"][0]["exitTime"] = 1e6; },
         "states[1].transitions[0].exitTime: must be at most 1000"},
        {"rest position",
         [](json& j) {
             // 1e30 still fits in a float, whose maximum is about 3.4e38, so this reaches the
             // range limit and not the finiteness check. The path ends in [1] because the
             // component at fault is named too.
             j["parts"][0]["position"] = {0, 1e30, 0};
         },
         "parts[0].position[1]: must be within 1000000 of 0"},
        {"scale key",
         [](json& j) {
             // The inner name and value pairs form an object, and the outermost braces wrap it in
             // an array of one key, which is why the path reads scale[0].value[2]. The negative
             // value shows that the limit applies on both sides of zero.
             j["clips"][0]["tracks"]["body"]["scale"] = {{{"time", 0}, {"value", {1, 1, -1e30}}}};
         },
         "clips[0].tracks.body.scale[0].value[2]: must be within 10000 of 0"},
        {"states", [](json& j) { j["states"] = Repeated(j["states"][0], 257); },
         "states: at most 256 items, found 257"},
        {"transitions",
         [](json& j) {
             // Repeated builds its whole result before the assignment replaces the array that its
             // source item lives in.
             j["states"][0]["transitions"] = Repeated(j["states"][0]["transitions"][0], 65);
         },
         "states[0].transitions: at most 64 items"},
        {"conditions",
         [](json& j) {
             // This has to be a reference: with a copy, the longer condition list would never
             // reach j and the document would load.
             auto& t = j["states"][0]["transitions"][0];
             t["conditions"] = Repeated(t["conditions"][0], 17);
         },
         "states[0].transitions[0].conditions: at most 16 items"},
        {"keys",
         [](json& j) {
             json keys = json::array();
             // The bound is inclusive, giving 10001 keys. Their times run from 0 to 10000 * 1e-4 =
             // 1, which is the clip's length, so they increase and stay within the clip, leaving
             // only the count to complain about.
             for (int i = 0; i <= 10'000; ++i)
                 keys.push_back({{"time", i * 1e-4}, {"value", {0, 0, 0}}});
             j["clips"][0]["tracks"]["body"]["position"] = keys;
         },
         "clips[0].tracks.body.position: at most 10000 items, found 10001"},
        {"events",
         [](json& j) { j["clips"][0]["events"] = Repeated(j["clips"][0]["events"][0], 257); },
         "clips[0].events: at most 256 items"},
        {"behaviours", [](json& j) { j["states"][0]["behaviours"] = Repeated("Hello", 17); },
         "states[0].behaviours: at most 16 items"},
        {"parts added by tracks",
         [](json& j) {
             // Each new track name adds a part, as "arm" does in the valid document. With body,
             // head and arm that makes 263 parts, over the limit of 256, although the parts list
             // itself stays short.
             for (int i = 0; i < 260; ++i)
                 j["clips"][1]["tracks"]["p" + std::to_string(i)] = j["clips"][1]["tracks"]["arm"];
         },
         "more than 256 parts"},
        {"a long name is quoted cut",
         [](json& j) { j["defaultState"] = std::string(100'000, 'z'); },
         "defaultState: unknown state 'zzzz"},
    };
    for (const MalformedCase& c : cases) {
        json j = ValidController();
        c.breakIt(j);
        const auto asset = AnimatorControllerAsset::FromJson(j, "test.json");
        ASSERT_FALSE(asset) << c.what << ": loaded";
        EXPECT_NE(asset.error().find(c.message), std::string::npos)
            << c.what << ": got \"" << asset.error().substr(0, 300) << "\"";
        // Applied to all rows, but it matters most for the name of 100,000 characters: the message
        // may quote only its beginning. That row's expected text has no closing quote, so the
        // exact place of the cut is left open.
        EXPECT_LT(asset.error().size(), 300u) << c.what;
    }
}

TEST(AnimatorControllerAsset, TextAndFileErrorsNameTheSource) {
    const auto truncated = AnimatorControllerAsset::Parse(R"({"clips": [)", "Broken.json");
    ASSERT_FALSE(truncated);
    // rfind with position 0 matches only at the start, so the source name must come first. The
    // text is 11 characters long, so column 12 is just past its end, and clips[0] is the element
    // the parser was still waiting for.
    EXPECT_EQ(
        truncated.error().rfind("Broken.json: line 1, column 12: clips[0]: malformed JSON", 0), 0u)
        << truncated.error();

    // Beyond a double: refused by the parser, which names the line and the field.
    std::string overflow = ValidController().dump(2);
    // dump(2) puts a space after the colon, so the searched text is 11 characters long. Its first
    // match is the "wave" clip, clips[1], because the other clip has length 1.
    overflow.replace(overflow.find("\"length\": 2"), 11, "\"length\": 2e400");
    const auto tooBig = AnimatorControllerAsset::Parse(overflow, "Overflow.json");
    ASSERT_FALSE(tooBig);
    EXPECT_NE(tooBig.error().find("Overflow.json: line "), std::string::npos) << tooBig.error();
    EXPECT_NE(tooBig.error().find(": clips[1].length: number overflow parsing '2e400'"),
              std::string::npos)
        << tooBig.error();

    // Too large for a float: rejected rather than turned into infinity.
    std::string text = ValidController().dump();
    // Without an indent dump() writes no spaces, so the pattern here is 10 characters and finds
    // clips[0]. 1e300 is a valid double, so the parser accepts it and the loader has to refuse it;
    // the message therefore has a field path but no line number.
    text.replace(text.find("\"length\":1"), 10, "\"length\":1e300");
    const auto huge = AnimatorControllerAsset::Parse(text, "Huge.json");
    ASSERT_FALSE(huge);
    EXPECT_NE(huge.error().find("Huge.json: clips[0].length: not a finite number"),
              std::string::npos)
        << huge.error();

    // For a file, the path itself serves as the source name in the message.
    const auto missing = AnimatorControllerAsset::LoadFile("/nonexistent/Missing.json");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("/nonexistent/Missing.json: cannot open"), std::string::npos);
}

}  // namespace
}  // namespace ps
