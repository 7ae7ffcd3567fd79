/*
 * Turns controller JSON into a checked asset in which references between items, written as names
 * in the file, become vector indices. LoadFile reads the text and passes it to Parse, Parse passes
 * the parsed tree to FromJson, and FromJson runs ReadController and turns a thrown LoadError into
 * an error string. The readers hand down a field path, so a failure can say where it happened.
 * Sections are read in dependency order (parameters, parts, clips, states, any-state transitions,
 * default state), because later ones look names up in the asset being filled. The first fault ends
 * the load, and no partly filled asset is returned.
 */
#include "platform/animation/AnimatorControllerAsset.h"

#include "platform/registry/DataLimits.h"
#include "platform/registry/JsonInput.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>

namespace ps {
namespace {

constexpr float kMinClipLength = 0.001f;  // [s]

using nlohmann::json;

// How many of each a controller may hold. Far above a fighter's needs (a dozen states and
// clips); they bound the work of loading and of every update.
constexpr std::size_t kMaxParameters = 256;
// Enforced in two places: ReadParts caps the listed parts, and ReadClip caps the total once tracks
// start adding unlisted ones.
constexpr std::size_t kMaxParts = 256;
constexpr std::size_t kMaxClips = 256;
constexpr std::size_t kMaxStates = 256;
constexpr std::size_t kMaxTransitions = 64;  // per state, and any-state transitions
constexpr std::size_t kMaxConditions = 16;   // per transition
constexpr std::size_t kMaxKeys = 10'000;     // per track and channel
constexpr std::size_t kMaxEvents = 256;      // per clip
constexpr std::size_t kMaxBehaviours = 16;   // per state
// Exit times are in loops of the state's clip.
constexpr float kMaxExitTime = 1000.0f;

// Thrown inside the loader only; FromJson turns it into the error result.
struct LoadError {
    // Field path from the root, such as "clips[0].length". Empty when the fault lies in the root
    // itself; FromJson then leaves it out of the message.
    std::string path;
    std::string message;
};

// Control never comes back from here, so a caller can rely on the tested condition from the next
// line on, and ReadMode and ReadParamType can end with this call instead of a return.
[[noreturn]] void Fail(const std::string& path, std::string message) {
    throw LoadError{path, std::move(message)};
}

// Keys come from the file: a long one is cut.
std::string Join(const std::string& path, std::string_view key) {
    // An empty path stands for the root and gets no leading dot: the root and "clips" give
    // "clips", while "clips[0]" and "name" give "clips[0].name".
    return path.empty() ? CutInput(key) : fmt::format("{}.{}", path, CutInput(key));
}

std::string Index(const std::string& path, size_t i) {
    return fmt::format("{}[{}]", path, i);
}

std::string_view KindOf(const json& v) {
    return v.type_name();
}

void ExpectObject(const json& v, const std::string& path) {
    if (!v.is_object()) Fail(path, fmt::format("expected an object, found {}", KindOf(v)));
}

// The size is tested before any item is looked at, so an oversized list is refused without walking
// it. Exactly maxItems items still pass.
const json& ExpectArray(const json& v, const std::string& path, std::size_t maxItems) {
    if (!v.is_array()) Fail(path, fmt::format("expected an array, found {}", KindOf(v)));
    if (v.size() > maxItems)
        Fail(path, fmt::format("at most {} items, found {}", maxItems, v.size()));
    return v;
}

// Rejects fields the format does not know (catches typos such as "hasExitTme").
// "comment" is allowed everywhere and ignored.
void CheckKeys(const json& obj, const std::string& path,
               std::initializer_list<std::string_view> allowed) {
    // Callers establish first that obj is an object. On an array, items() would yield the indices
    // as keys and the message would complain about a field "0".
    for (const auto& [key, value] : obj.items()) {
        if (key == "comment") continue;
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
            Fail(Join(path, key), "unknown field");
        }
    }
}

// The pointer leads into the JSON tree and lives only as long as that does. A field written as
// null counts as present: "speed": null gives a non-null pointer here and then fails in ReadFloat
// as "expected a number, found null".
const json* Optional(const json& obj, std::string_view key) {
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

const json& Required(const json& obj, const std::string& path, std::string_view key) {
    const json* v = Optional(obj, key);
    if (v == nullptr) Fail(Join(path, key), "missing");
    return *v;
}

float ReadFloat(const json& v, const std::string& path) {
    if (!v.is_number()) Fail(path, fmt::format("expected a number, found {}", KindOf(v)));
    const double d = v.get<double>();
    // The range is tested on the double, before narrowing. A float reaches about 3.4e38, so
    // whatever passes the 1e30 limit is still finite after the cast, whereas 1e39 would not fit.
    if (!std::isfinite(d) || std::fabs(d) > 1e30) Fail(path, "not a finite number");
    return static_cast<float>(d);
}

float ReadNonNegative(const json& v, const std::string& path) {
    const float f = ReadFloat(v, path);
    if (f < 0.0f) Fail(path, fmt::format("must not be negative (found {})", f));
    return f;
}

float ReadAtMost(const json& v, const std::string& path, double max) {
    const float f = ReadNonNegative(v, path);
    if (f > max) Fail(path, fmt::format("must be at most {} (found {})", max, f));
    return f;
}

std::int32_t ReadInt(const json& v, const std::string& path) {
    const float f = ReadFloat(v, path);
    // Whole numbers pass however they are written, so 3 and 3.0 are both accepted and 3.5 is not.
    // The 2e9 bound lies below the 32-bit maximum of 2147483647, which keeps the cast below from
    // overflowing.
    if (f != std::floor(f) || std::fabs(f) > 2e9f) {
        Fail(path, fmt::format("expected an integer, found {}", DescribeJson(v)));
    }
    return static_cast<std::int32_t>(f);
}

bool ReadBool(const json& v, const std::string& path) {
    if (!v.is_boolean()) Fail(path, fmt::format("expected true or false, found {}", KindOf(v)));
    return v.get<bool>();
}

std::string ReadString(const json& v, const std::string& path) {
    if (!v.is_string()) Fail(path, fmt::format("expected a string, found {}", KindOf(v)));
    return v.get<std::string>();
}

// Refusing the empty string matters beyond the message: ReadParts stores an empty string for "no
// parent" and could not tell the two apart otherwise.
std::string ReadName(const json& v, const std::string& path) {
    std::string name = ReadString(v, path);
    if (name.empty()) Fail(path, "must not be empty");
    return name;
}

// Rotations use this directly, so their angles meet only the limit in ReadFloat. Positions and
// scales go through ReadBoundedVec3.
Vec3 ReadVec3(const json& v, const std::string& path) {
    if (!v.is_array() || v.size() != 3) Fail(path, "expected an array of 3 numbers");
    return Vec3(ReadFloat(v[0], Index(path, 0)), ReadFloat(v[1], Index(path, 1)),
                ReadFloat(v[2], Index(path, 2)));
}

// A position or a scale: each coordinate within `limit` of zero, so that composing the parts
// of a model stays finite.
Vec3 ReadBoundedVec3(const json& v, const std::string& path, double limit) {
    const Vec3 out = ReadVec3(v, path);
    for (int i = 0; i < 3; ++i)
        if (std::fabs(out[i]) > limit)
            Fail(Index(path, size_t(i)),
                 fmt::format("must be within {} of 0 (found {})", limit, out[i]));
    return out;
}
Vec3 ReadPosition(const json& v, const std::string& path) {
    return ReadBoundedVec3(v, path, limits::kDistance);
}
// Only the magnitude is limited, so zero and negative factors are accepted.
Vec3 ReadScale(const json& v, const std::string& path) {
    return ReadBoundedVec3(v, path, limits::kSize);
}

// Compares with the items already stored, so it must run before the new item is pushed, or the
// item would clash with itself. The match is exact, including case. The scan is linear, but the
// section caps bound it: 256 items cost at most 255 + 254 + ... + 1 = 32,640 comparisons.
template <typename T>
void CheckUniqueName(const std::vector<T>& items, const std::string& name, const std::string& path,
                     std::string_view kind) {
    for (const T& item : items) {
        if (item.name == name)
            Fail(path, fmt::format("duplicate {} name {}", kind, QuoteInput(name)));
    }
}

// Returns the position of the first exact match. The loader only ever appends to these vectors, so
// an index handed out early in the load still names the same item at the end. Callers must test
// for kNotFound before using the result as a subscript, since -1 turned into size_t is far out of
// range.
template <typename T>
int FindByName(const std::vector<T>& items, std::string_view name) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].name == name) return static_cast<int>(i);
    }
    return AnimatorControllerAsset::kNotFound;
}

ParamType ReadParamType(const json& v, const std::string& path) {
    const std::string s = ReadString(v, path);
    if (s == "bool") return ParamType::Bool;
    if (s == "int") return ParamType::Int;
    if (s == "float") return ParamType::Float;
    if (s == "trigger") return ParamType::Trigger;
    Fail(path, fmt::format("unknown parameter type {} (bool, int, float, trigger)", QuoteInput(s)));
}

ParameterDef ReadParameter(const json& v, const std::string& path) {
    ExpectObject(v, path);
    CheckKeys(v, path, {"name", "type", "default"});
    ParameterDef def;
    def.name = ReadName(Required(v, path, "name"), Join(path, "name"));
    def.type = ReadParamType(Required(v, path, "type"), Join(path, "type"));
    // Derived from the name, so two names could in principle share an id. ReadController checks
    // for that once the definition is complete.
    def.id = ParamId::Of(def.name);
    if (const json* d = Optional(v, "default")) {
        const std::string dp = Join(path, "default");
        // The type decides which reader runs, so it has to be known by now. Only the matching
        // member is written, and nothing is converted: a bool with default 1 fails in ReadBool, an
        // int with default 1.5 fails in ReadInt. Without a "default" field the initial value of
        // ParameterDef stays.
        switch (def.type) {
            case ParamType::Bool:
            case ParamType::Trigger:
                def.defaultValue.b = ReadBool(*d, dp);
                break;
            case ParamType::Int:
                def.defaultValue.i = ReadInt(*d, dp);
                break;
            case ParamType::Float:
                def.defaultValue.f = ReadFloat(*d, dp);
                break;
        }
    }
    return def;
}

// Looks a part up by name, adding it (identity rest pose, no parent) when the file uses it in
// a track without listing it under "parts".
int PartIndex(AnimatorControllerAsset& asset, const std::string& name) {
    // May append to asset.parts and so move its elements. Hold indices, not references, to parts
    // across this call. The cap on the number of parts is the caller's job.
    int index = asset.FindPart(name);
    if (index == AnimatorControllerAsset::kNotFound) {
        asset.parts.push_back(PartDef{name, PartDef::kNoParent, PartPose{}});
        index = static_cast<int>(asset.parts.size()) - 1;
    }
    return index;
}

// Works in two passes so that a child may be listed before its parent: the first stores the parts,
// the second turns parent names into indices. parents[i] belongs to asset.parts[i] only because
// asset.parts is empty on entry, which holds as long as this runs before the clips are read.
void ReadParts(const json& v, const std::string& path, AnimatorControllerAsset& asset) {
    ExpectArray(v, path, kMaxParts);
    std::vector<std::string> parents;  // resolved after all names are known
    for (size_t i = 0; i < v.size(); ++i) {
        const std::string p = Index(path, i);
        ExpectObject(v[i], p);
        CheckKeys(v[i], p, {"name", "parent", "position", "rotation", "scale"});
        PartDef part;
        part.name = ReadName(Required(v[i], p, "name"), Join(p, "name"));
        CheckUniqueName(asset.parts, part.name, Join(p, "name"), "part");
        if (const json* x = Optional(v[i], "position"))
            part.rest.position = ReadPosition(*x, Join(p, "position"));
        if (const json* x = Optional(v[i], "rotation")) {
            part.rest.rotation = EulerDegrees(ReadVec3(*x, Join(p, "rotation")));
        }
        if (const json* x = Optional(v[i], "scale"))
            part.rest.scale = ReadScale(*x, Join(p, "scale"));
        const json* parent = Optional(v[i], "parent");
        // The empty string marks a part without a parent. It is pushed for those as well, to keep
        // both vectors in step.
        parents.push_back(parent ? ReadName(*parent, Join(p, "parent")) : std::string());
        asset.parts.push_back(std::move(part));
    }
    for (size_t i = 0; i < parents.size(); ++i) {
        if (parents[i].empty()) continue;
        const std::string p = Join(Index(path, i), "parent");
        const int parent = asset.FindPart(parents[i]);
        if (parent == AnimatorControllerAsset::kNotFound) {
            Fail(p, fmt::format("unknown part {}", QuoteInput(parents[i])));
        }
        // Walk up from the parent: reaching this part again means a cycle.
        for (int up = parent; up != PartDef::kNoParent; up = asset.parts[size_t(up)].parent) {
            // Example with A naming B as parent and B naming A: for A the walk visits B, which has
            // no parent yet, so A gets its link. For B the walk starts at A, climbs to B itself
            // and fails. A part that names itself fails on the first step.
            if (up == static_cast<int>(i))
                Fail(p,
                     fmt::format("{} would be its own ancestor", QuoteInput(asset.parts[i].name)));
        }
        // Stored only after the walk has passed. The links made so far are therefore free of
        // cycles, and that is what guarantees that the walk for the next part comes to an end.
        asset.parts[i].parent = parent;
    }
}

// One routine serves all three channels; `read` turns the JSON value into the type the key holds.
// The result has at least one key, with strictly increasing times from 0 up to and including the
// clip length. A channel without keys has to be left out of the file, as an empty array is
// refused.
template <typename Key, typename ReadValue>
std::vector<Key> ReadKeys(const json& v, const std::string& path, float length, ReadValue read) {
    ExpectArray(v, path, kMaxKeys);
    if (v.empty()) Fail(path, "needs at least one key");
    std::vector<Key> keys;
    for (size_t i = 0; i < v.size(); ++i) {
        const std::string p = Index(path, i);
        ExpectObject(v[i], p);
        CheckKeys(v[i], p, {"time", "value"});
        Key key;
        key.time = ReadNonNegative(Required(v[i], p, "time"), Join(p, "time"));
        if (key.time > length) {
            Fail(Join(p, "time"), fmt::format("{} is past the clip length {}", key.time, length));
        }
        // Equal times are refused too, so neighbouring keys always have a gap above zero between
        // them: 0, 0.5, 0.5 fails at the third key. The comparison is made on floats, so two times
        // that round to the same float count as equal.
        if (!keys.empty() && key.time <= keys.back().time) {
            Fail(Join(p, "time"), "key times must increase");
        }
        key.value = read(Required(v[i], p, "value"), Join(p, "value"));
        keys.push_back(key);
    }
    return keys;
}

// A channel missing from the file is left without keys. `part` is already an index into
// asset.parts, resolved by ReadClip.
PartTrack ReadTrack(const json& v, const std::string& path, float length, int part) {
    ExpectObject(v, path);
    CheckKeys(v, path, {"position", "rotation", "scale"});
    PartTrack track;
    track.part = part;
    if (const json* x = Optional(v, "position")) {
        track.position = ReadKeys<Vec3Key>(*x, Join(path, "position"), length, ReadPosition);
    }
    if (const json* x = Optional(v, "rotation")) {
        // Angles are converted once, at load, by the same EulerDegrees call that ReadParts uses
        // for rest poses, so equal numbers in a key and in a rest pose give equal rotations.
        track.rotation = ReadKeys<QuatKey>(
            *x, Join(path, "rotation"), length,
            [](const json& e, const std::string& p) { return EulerDegrees(ReadVec3(e, p)); });
    }
    if (const json* x = Optional(v, "scale")) {
        track.scale = ReadKeys<Vec3Key>(*x, Join(path, "scale"), length, ReadScale);
    }
    return track;
}

// The length is read before tracks and events because their times are checked against it. The clip
// is returned rather than stored, so the name check sees only earlier clips, but asset.parts may
// already have grown by the time this returns.
AnimationClip ReadClip(const json& v, const std::string& path, AnimatorControllerAsset& asset) {
    ExpectObject(v, path);
    CheckKeys(v, path, {"name", "length", "loop", "tracks", "events"});
    AnimationClip clip;
    clip.name = ReadName(Required(v, path, "name"), Join(path, "name"));
    CheckUniqueName(asset.clips, clip.name, Join(path, "name"), "clip");
    const std::string lp = Join(path, "length");
    clip.length = ReadFloat(Required(v, path, "length"), lp);
    // A millisecond at least: shorter clips turn every normalised time into infinity.
    if (!(clip.length >= kMinClipLength))
        Fail(lp, fmt::format("must be at least {} s (found {})", kMinClipLength, clip.length));
    if (clip.length > limits::kDuration)
        Fail(lp, fmt::format("must be at most {} s (found {})", limits::kDuration, clip.length));
    if (const json* x = Optional(v, "loop")) clip.loop = ReadBool(*x, Join(path, "loop"));
    if (const json* tracks = Optional(v, "tracks")) {
        const std::string tp = Join(path, "tracks");
        ExpectObject(*tracks, tp);
        for (const auto& [partName, track] : tracks->items()) {
            // Part names are object keys here and do not pass through ReadName, hence the separate
            // test. The JSON tree holds a key once per object, so a clip gets at most one track
            // per part.
            if (partName.empty()) Fail(tp, "a part name must not be empty");
            // Only a new name counts against the cap. With 256 parts known, a track for one of
            // them still passes, while a 257th name fails before PartIndex can add it.
            if (asset.FindPart(partName) == AnimatorControllerAsset::kNotFound &&
                asset.parts.size() >= kMaxParts)
                Fail(Join(tp, partName), fmt::format("more than {} parts", kMaxParts));
            const int part = PartIndex(asset, partName);
            clip.tracks.push_back(ReadTrack(track, Join(tp, partName), clip.length, part));
        }
    }
    if (const json* events = Optional(v, "events")) {
        const std::string ep = Join(path, "events");
        ExpectArray(*events, ep, kMaxEvents);
        for (size_t i = 0; i < events->size(); ++i) {
            const std::string p = Index(ep, i);
            ExpectObject((*events)[i], p);
            CheckKeys((*events)[i], p, {"time", "op"});
            ClipEvent ev;
            ev.time = ReadNonNegative(Required((*events)[i], p, "time"), Join(p, "time"));
            if (ev.time > clip.length) {
                Fail(Join(p, "time"),
                     fmt::format("{} is past the clip length {}", ev.time, clip.length));
            }
            ev.op = ReadName(Required((*events)[i], p, "op"), Join(p, "op"));
            clip.events.push_back(std::move(ev));
        }
        // Events, unlike keys, may be listed in any order and may share a time. The stable sort
        // puts them in time order and keeps file order among equals: a at 0.5, b at 0.2, c at 0.5
        // becomes b, a, c.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    }
    return clip;
}

ConditionMode ReadMode(const json& v, const std::string& path) {
    const std::string s = ReadString(v, path);
    if (s == "if") return ConditionMode::If;
    if (s == "ifNot") return ConditionMode::IfNot;
    if (s == "greater") return ConditionMode::Greater;
    if (s == "less") return ConditionMode::Less;
    if (s == "equals") return ConditionMode::Equals;
    if (s == "notEqual") return ConditionMode::NotEqual;
    Fail(path, fmt::format("unknown mode {} (if, ifNot, greater, less, equals, notEqual)",
                           QuoteInput(s)));
}

// Needs asset.parameters to be complete, both to resolve the name and to learn the type that
// decides which modes and thresholds are valid.
Condition ReadCondition(const json& v, const std::string& path,
                        const AnimatorControllerAsset& asset) {
    ExpectObject(v, path);
    CheckKeys(v, path, {"param", "mode", "threshold"});
    Condition c;
    const std::string pp = Join(path, "param");
    const std::string name = ReadName(Required(v, path, "param"), pp);
    c.param = asset.FindParameter(name);
    if (c.param == AnimatorControllerAsset::kNotFound) {
        Fail(pp, fmt::format("unknown parameter {}", QuoteInput(name)));
    }
    const ParamType type = asset.parameters[size_t(c.param)].type;
    const bool flag = type == ParamType::Bool || type == ParamType::Trigger;
    const std::string mp = Join(path, "mode");
    c.mode = ReadMode(Required(v, path, "mode"), mp);
    const bool flagMode = c.mode == ConditionMode::If || c.mode == ConditionMode::IfNot;
    // Bool and trigger parameters take only if and ifNot; int and float take only the four
    // comparisons. "greater" on a trigger has flag true and flagMode false, so it fails. The
    // get<std::string> in the message cannot throw, because ReadMode has already found a string
    // there.
    if (flag != flagMode) {
        Fail(mp, fmt::format("mode {} does not apply to {} parameter {}",
                             QuoteInput(Required(v, path, "mode").get<std::string>()),
                             ParamTypeName(type), QuoteInput(name)));
    }
    const json* threshold = Optional(v, "threshold");
    const std::string tp = Join(path, "threshold");
    // The threshold is mandatory for a comparison and forbidden for a flag test, so neither a
    // forgotten one nor one without effect goes unnoticed.
    if (flagMode) {
        if (threshold != nullptr) Fail(tp, "not used by if / ifNot");
    } else if (threshold == nullptr) {
        Fail(tp, "missing");
    } else {
        // Held as a float for both types, but an int parameter needs a whole number: "equals" 2.5
        // could never match an int, and ReadInt refuses it.
        c.threshold = type == ParamType::Int ? static_cast<float>(ReadInt(*threshold, tp))
                                             : ReadFloat(*threshold, tp);
    }
    return c;
}

Transition ReadTransition(const json& v, const std::string& path,
                          const AnimatorControllerAsset& asset, bool anyState) {
    ExpectObject(v, path);
    // The two kinds accept different fields: only a state's own transition may have an exit time,
    // and only an any-state one may set canTransitionToSelf. The optional reads further down need
    // not look at anyState again, since a misplaced field has already been refused.
    if (anyState) {
        CheckKeys(v, path, {"target", "conditions", "duration", "canTransitionToSelf"});
    } else {
        CheckKeys(v, path, {"target", "conditions", "hasExitTime", "exitTime", "duration"});
    }
    Transition t;
    const std::string tp = Join(path, "target");
    const std::string target = ReadName(Required(v, path, "target"), tp);
    // Works for states listed later, and for the state being read, because ReadStates stores all
    // names before it reads the first transition.
    t.target = asset.FindState(target);
    if (t.target == AnimatorControllerAsset::kNotFound) {
        Fail(tp, fmt::format("unknown state {}", QuoteInput(target)));
    }
    if (const json* conditions = Optional(v, "conditions")) {
        const std::string cp = Join(path, "conditions");
        ExpectArray(*conditions, cp, kMaxConditions);
        for (size_t i = 0; i < conditions->size(); ++i) {
            t.conditions.push_back(ReadCondition((*conditions)[i], Index(cp, i), asset));
        }
    }
    if (const json* x = Optional(v, "hasExitTime"))
        t.hasExitTime = ReadBool(*x, Join(path, "hasExitTime"));
    // hasExitTime has to be read before this. The two fields must agree: a time without the flag
    // fails, and so does the flag without a time.
    if (const json* x = Optional(v, "exitTime")) {
        if (!t.hasExitTime) Fail(Join(path, "exitTime"), "given without \"hasExitTime\": true");
        t.exitTime = ReadAtMost(*x, Join(path, "exitTime"), kMaxExitTime);
    } else if (t.hasExitTime) {
        Fail(Join(path, "exitTime"), "missing (\"hasExitTime\" is true)");
    }
    if (const json* x = Optional(v, "duration"))
        t.duration = ReadAtMost(*x, Join(path, "duration"), limits::kDuration);
    if (const json* x = Optional(v, "canTransitionToSelf")) {
        t.canTransitionToSelf = ReadBool(*x, Join(path, "canTransitionToSelf"));
    }
    // Comes last because it needs both results. An explicit empty "conditions" array counts as no
    // condition, while an exit time alone is enough.
    if (t.conditions.empty() && !t.hasExitTime) {
        Fail(path, "needs at least one condition or an exit time (it would fire on every update)");
    }
    return t;
}

void ReadStates(const json& v, const std::string& path, AnimatorControllerAsset& asset) {
    ExpectArray(v, path, kMaxStates);
    if (v.empty()) Fail(path, "needs at least one state");
    // Names first, so that transitions may target states listed later.
    for (size_t i = 0; i < v.size(); ++i) {
        const std::string p = Index(path, i);
        ExpectObject(v[i], p);
        AnimatorState state;
        state.name = ReadName(Required(v[i], p, "name"), Join(p, "name"));
        CheckUniqueName(asset.states, state.name, Join(p, "name"), "state");
        asset.states.push_back(std::move(state));
    }
    for (size_t i = 0; i < v.size(); ++i) {
        const std::string p = Index(path, i);
        const json& s = v[i];
        // Checked in the second pass only, so a missing or duplicate name anywhere in the list is
        // reported before an unknown field in an earlier state.
        CheckKeys(s, p, {"name", "clip", "speed", "speedParam", "behaviours", "transitions"});
        // v[i] and asset.states[i] match because the vector was empty on entry and the first pass
        // pushed one state per item. The reference stays valid because this pass adds no states.
        AnimatorState& state = asset.states[i];
        const std::string cp = Join(p, "clip");
        const std::string clip = ReadName(Required(s, p, "clip"), cp);
        state.clip = asset.FindClip(clip);
        if (state.clip == AnimatorControllerAsset::kNotFound) {
            Fail(cp, fmt::format("unknown clip {}", QuoteInput(clip)));
        }
        if (const json* x = Optional(s, "speed"))
            state.speed = ReadAtMost(*x, Join(p, "speed"), limits::kSpeedFactor);
        if (const json* x = Optional(s, "speedParam")) {
            const std::string sp = Join(p, "speedParam");
            const std::string name = ReadName(*x, sp);
            state.speedParam = asset.FindParameter(name);
            if (state.speedParam == AnimatorControllerAsset::kNotFound) {
                Fail(sp, fmt::format("unknown parameter {}", QuoteInput(name)));
            }
            // Has to follow the kNotFound test, which makes the index valid for this lookup.
            if (asset.parameters[size_t(state.speedParam)].type != ParamType::Float) {
                Fail(sp, fmt::format("parameter {} is not a float", QuoteInput(name)));
            }
        }
        // Names are kept in file order, repeats included; they are not matched against anything
        // here.
        if (const json* x = Optional(s, "behaviours")) {
            const std::string bp = Join(p, "behaviours");
            ExpectArray(*x, bp, kMaxBehaviours);
            for (size_t b = 0; b < x->size(); ++b) {
                state.behaviours.push_back(ReadName((*x)[b], Index(bp, b)));
            }
        }
        if (const json* x = Optional(s, "transitions")) {
            const std::string tp = Join(p, "transitions");
            ExpectArray(*x, tp, kMaxTransitions);
            for (size_t t = 0; t < x->size(); ++t) {
                state.transitions.push_back(ReadTransition((*x)[t], Index(tp, t), asset, false));
            }
        }
    }
}

AnimatorControllerAsset ReadController(const json& root, std::string_view sourceName) {
    ExpectObject(root, "");
    CheckKeys(root, "", {"parameters", "parts", "clips", "states", "anyState", "defaultState"});
    AnimatorControllerAsset asset;
    asset.source = std::string(sourceName);
    if (const json* params = Optional(root, "parameters")) {
        ExpectArray(*params, "parameters", kMaxParameters);
        for (size_t i = 0; i < params->size(); ++i) {
            const std::string p = Index("parameters", i);
            ParameterDef def = ReadParameter((*params)[i], p);
            CheckUniqueName(asset.parameters, def.name, Join(p, "name"), "parameter");
            // Equal names are already ruled out, so a match means two different names with one
            // hash. AnimatorParameters::Find returns the first parameter with a given id, so the
            // second one could never be reached through its id.
            for (const ParameterDef& other : asset.parameters) {
                if (other.id == def.id) {
                    Fail(Join(p, "name"),
                         fmt::format("{} hashes like {}: rename one", QuoteInput(def.name),
                                     QuoteInput(other.name)));
                }
            }
            asset.parameters.push_back(std::move(def));
        }
    }
    // Must come before the clips. If tracks were read first, PartIndex would already have added
    // their parts without rest poses, and ReadParts would then report the listed ones as
    // duplicates.
    if (const json* parts = Optional(root, "parts")) ReadParts(*parts, "parts", asset);
    const json& clips = ExpectArray(Required(root, "", "clips"), "clips", kMaxClips);
    if (clips.empty()) Fail("clips", "needs at least one clip");
    for (size_t i = 0; i < clips.size(); ++i) {
        asset.clips.push_back(ReadClip(clips[i], Index("clips", i), asset));
    }
    ReadStates(Required(root, "", "states"), "states", asset);
    if (const json* any = Optional(root, "anyState")) {
        ExpectArray(*any, "anyState", kMaxTransitions);
        for (size_t i = 0; i < any->size(); ++i) {
            // Read after the states, since the targets are looked up by name in asset.states.
            asset.anyStateTransitions.push_back(
                ReadTransition((*any)[i], Index("anyState", i), asset, true));
        }
    }
    const std::string name = ReadName(Required(root, "", "defaultState"), "defaultState");
    asset.defaultState = asset.FindState(name);
    if (asset.defaultState == AnimatorControllerAsset::kNotFound) {
        Fail("defaultState", fmt::format("unknown state {}", QuoteInput(name)));
    }
    return asset;
}

}  // namespace

// The four lookups also work on a partly filled asset, and the loader depends on that to resolve
// references while it is still reading.
int AnimatorControllerAsset::FindParameter(std::string_view name) const {
    return FindByName(parameters, name);
}
int AnimatorControllerAsset::FindPart(std::string_view name) const {
    return FindByName(parts, name);
}
int AnimatorControllerAsset::FindClip(std::string_view name) const {
    return FindByName(clips, name);
}
int AnimatorControllerAsset::FindState(std::string_view name) const {
    return FindByName(states, name);
}

// pose.parts[i] belongs to parts[i], the same index that PartTrack::part holds, so parts that only
// a clip track mentions have their entry too.
Pose AnimatorControllerAsset::RestPose() const {
    Pose pose;
    pose.parts.reserve(parts.size());
    for (const PartDef& part : parts) pose.parts.push_back(part.rest);
    return pose;
}

tl::expected<AnimatorControllerAsset, std::string> AnimatorControllerAsset::FromJson(
    const nlohmann::json& root, std::string_view sourceName) {
    // LoadError must not leave this function: callers get failures as a value and expect no
    // exception for a bad file.
    try {
        return ReadController(root, sourceName);
    } catch (const LoadError& e) {
        // A fault in the root has no path, which gives "Fighter.json: expected an object, found
        // array" without an empty field between two colons.
        if (e.path.empty())
            return tl::make_unexpected(fmt::format("{}: {}", sourceName, e.message));
        return tl::make_unexpected(fmt::format("{}: {}: {}", sourceName, e.path, e.message));
    } catch (const json::exception& e) {
        // Every value is checked before it is read; this only keeps a slip from aborting.
        return tl::make_unexpected(
            fmt::format("{}: unreadable value ({})", sourceName, CutInput(e.what())));
    }
}

tl::expected<AnimatorControllerAsset, std::string> AnimatorControllerAsset::Parse(
    std::string_view text, std::string_view sourceName) {
    auto root = ParseJson(text, std::string(sourceName));
    // Passed on unchanged, because ParseJson was itself given the source name.
    if (!root) return tl::make_unexpected(root.error());
    return FromJson(*root, sourceName);
}

tl::expected<AnimatorControllerAsset, std::string> AnimatorControllerAsset::LoadFile(
    const std::filesystem::path& path) {
    // Binary mode hands the bytes over as they are, without newline translation on platforms that
    // do it.
    std::ifstream in(path, std::ios::binary);
    if (!in) return tl::make_unexpected(fmt::format("{}: cannot open the file", path.string()));
    std::ostringstream text;
    // For an empty file this sets the fail bit of `text`, not of `in`. The string is then empty
    // and goes to Parse like any other text.
    text << in.rdbuf();
    if (in.bad()) return tl::make_unexpected(fmt::format("{}: read error", path.string()));
    return Parse(text.str(), path.string());
}

}  // namespace ps
