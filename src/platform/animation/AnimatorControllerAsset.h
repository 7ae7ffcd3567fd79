// An animator controller asset: parameters, the parts it animates (with rest poses), clips,
// states with their transitions, any-state transitions and the default state, loaded from JSON
// (format in docs/animation.md). Loaded once, then shared read-only by every Animator that
// plays it (std::shared_ptr<const AnimatorControllerAsset>); immutable, so any thread may read.
#pragma once

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorParameters.h"
#include "platform/animation/AnimatorState.h"
#include "platform/animation/AnimatorTransition.h"
#include "platform/animation/Pose.h"

#include <nlohmann/json_fwd.hpp>
#include <tl/expected.hpp>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ps {

// A part the controller animates. `parent` is informational (the hierarchy the clips were made
// for, so a prefab can be built to match); the animator itself writes local transforms only.
struct PartDef {
    static constexpr int kNoParent = -1;

    std::string name;
    int parent = kNoParent;  // index into parts, or kNoParent (child of the model's root)
    PartPose rest;           // pose of the part where no clip track drives it
};

struct AnimatorControllerAsset {
    static constexpr int kNotFound = -1;

    std::string source;  // file (or other source) name, used in messages
    std::vector<ParameterDef> parameters;
    std::vector<PartDef> parts;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorState> states;
    std::vector<Transition> anyStateTransitions;  // checked before the current state's own
    int defaultState = 0;

    int FindParameter(std::string_view name) const;
    int FindPart(std::string_view name) const;
    int FindClip(std::string_view name) const;
    int FindState(std::string_view name) const;

    // The rest pose of every part.
    Pose RestPose() const;

    // Reads and parses a controller file. Errors name the file and the field path, e.g.
    // "Fighter.json: states[2].transitions[0].conditions[0].param: unknown parameter 'atack'".
    static tl::expected<AnimatorControllerAsset, std::string> LoadFile(
        const std::filesystem::path& path);
    // Parses JSON text; `sourceName` prefixes every error message.
    static tl::expected<AnimatorControllerAsset, std::string> Parse(std::string_view text,
                                                                    std::string_view sourceName);
    static tl::expected<AnimatorControllerAsset, std::string> FromJson(const nlohmann::json& root,
                                                                       std::string_view sourceName);
};

}  // namespace ps
