// Animator controller files (assets/animation/*.json), read as the animation system reads them.
// A controller that loads is then played by an Animator for two seconds while its parameters
// are changed every few frames, so that transitions, cross-fades and clip events run.
// Properties: no crash or sanitizer report; a failed load gives an error naming the file; a
// loaded controller has every index (default state, clips, targets, parameters, parts) in range
// and every number finite, and playing it keeps the state in range, the weights in 0..1 and every
// part's pose finite.
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorControllerAsset.h"

namespace ps::fuzz {
namespace {

// Only a label: the input is parsed from memory. RequireClearError searches the error for the same
// text that Parse was given, so both must use this constant.
constexpr const char* kFile = "animation/FuzzInput.json";
constexpr int kFrames = 120;
constexpr float kFrameTime = 1.0f / 60.0f;

// Size 0 rejects every index, 0 included. Optional indices have a sentinel such as kNoParent,
// which callers compare first, since this test knows nothing of it.
bool InRange(int index, std::size_t size) {
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

bool FinitePose(const PartPose& pose) {
    return Finite(pose.position) && Finite(pose.rotation) && Finite(pose.scale);
}

// Serves a state's own transitions and the any-state ones; `where` tells them apart in the
// message. Zero is accepted for exit time and duration, and an empty condition list passes.
void CheckTransition(const AnimatorControllerAsset& a, const Transition& t,
                     const std::string& where) {
    Require(InRange(t.target, a.states.size()), [&] { return where + ": target out of range"; });
    Require(Finite(t.exitTime) && t.exitTime >= 0.0f,
            [&] { return where + ": exit time not finite or negative"; });
    Require(Finite(t.duration) && t.duration >= 0.0f,
            [&] { return where + ": duration not finite or negative"; });
    for (const Condition& c : t.conditions) {
        Require(InRange(c.param, a.parameters.size()),
                [&] { return where + ": condition parameter out of range"; });
        Require(Finite(c.threshold), [&] { return where + ": condition threshold not finite"; });
    }
}

// Has to run before Play, so that a bad index stops the run with a message saying which one it is,
// before an Animator is built on the asset.
void CheckAsset(const AnimatorControllerAsset& a) {
    Require(!a.states.empty() && !a.clips.empty(), "a loaded controller without states or clips");
    Require(InRange(a.defaultState, a.states.size()), "default state out of range");
    for (const ParameterDef& p : a.parameters)
        Require(p.type != ParamType::Float || Finite(p.defaultValue.f),
                [&] { return "parameter '" + p.name + "' default not finite"; });
    for (const PartDef& part : a.parts) {
        Require(part.parent == PartDef::kNoParent || InRange(part.parent, a.parts.size()),
                [&] { return "part '" + part.name + "': parent out of range"; });
        Require(FinitePose(part.rest), [&] { return "rest pose of part '" + part.name + "'"; });
    }
    for (const AnimationClip& clip : a.clips) {
        const std::string where = "clip '" + clip.name + "'";
        Require(Finite(clip.length) && clip.length > 0.0f,
                [&] { return where + ": length not finite and positive"; });
        for (const PartTrack& track : clip.tracks) {
            Require(InRange(track.part, a.parts.size()),
                    [&] { return where + ": track part out of range"; });
            for (const Vec3Key& k : track.position)
                Require(Finite(k.time) && Finite(k.value),
                        [&] { return where + ": position key"; });
            for (const QuatKey& k : track.rotation)
                Require(Finite(k.time) && Finite(k.value),
                        [&] { return where + ": rotation key"; });
            for (const Vec3Key& k : track.scale)
                Require(Finite(k.time) && Finite(k.value), [&] { return where + ": scale key"; });
        }
        // Both ends count: in a clip of length 2, an event at 2 passes and one at 2.1 fails. Key
        // times above need only be finite.
        for (const ClipEvent& e : clip.events)
            Require(Finite(e.time) && e.time >= 0.0f && e.time <= clip.length,
                    [&] { return where + ": event time"; });
    }
    for (const AnimatorState& s : a.states) {
        const std::string where = "state '" + s.name + "'";
        Require(InRange(s.clip, a.clips.size()), [&] { return where + ": clip out of range"; });
        Require(Finite(s.speed) && s.speed >= 0.0f,
                [&] { return where + ": speed not finite or negative"; });
        Require(
            s.speedParam == AnimatorState::kNoParam || InRange(s.speedParam, a.parameters.size()),
            [&] { return where + ": speed parameter out of range"; });
        for (const Transition& t : s.transitions) CheckTransition(a, t, where + ": transition");
    }
    for (const Transition& t : a.anyStateTransitions) CheckTransition(a, t, "any-state transition");
}

// Drives every parameter through a few values, a different one every few frames.
void ChangeParameters(Animator& animator, const AnimatorControllerAsset& a, int frame) {
    for (std::size_t i = 0; i < a.parameters.size(); ++i) {
        const ParameterDef& p = a.parameters[i];
        // Adding the index staggers the changes: parameter 0 changes on frames 0, 7 and 14,
        // parameter 1 on frames 6, 13 and 20.
        const int step = frame + static_cast<int>(i);
        if (step % 7 != 0) continue;
        switch (p.type) {
            case ParamType::Bool:
                // step is a multiple of 7 here, so its parity after the division flips at each
                // change: true at 0, false at 7, true at 14.
                animator.SetBool(p.id, (step / 7) % 2 == 0);
                break;
            case ParamType::Trigger:
                animator.SetTrigger(p.id);
                break;
            case ParamType::Int:
                // 7 and 5 share no factor, so steps 0, 7, 14, 21 and 28 give -2, 0, 2, -1 and 1,
                // and then the round repeats.
                animator.SetInteger(p.id, step % 5 - 2);
                break;
            case ParamType::Float:
                // Steps 0, 7 and 14 give -2, 1.5 and 0.5. All nine values from -2 to 2, half a
                // unit apart, come up within 63 frames, about half of a run.
                animator.SetFloat(p.id, static_cast<float>(step % 9 - 4) * 0.5f);
                break;
        }
    }
}

void Play(const std::shared_ptr<const AnimatorControllerAsset>& asset) {
    Animator animator(asset);
    for (int frame = 0; frame < kFrames; ++frame) {
        ChangeParameters(animator, *asset, frame);
        animator.Update(kFrameTime);
        // Returns a function, which selects the Require overload that calls it on failure only.
        // The inner lambda holds its own copies of the frame and the text.
        const auto at = [frame](const std::string& what) {
            return [frame, what] { return "frame " + std::to_string(frame) + ": " + what; };
        };
        Require(InRange(animator.CurrentStateIndex(), asset->states.size()),
                at("current state out of range"));
        Require(Finite(animator.NormalizedTime()), at("normalised time not finite"));
        const float weight = animator.TransitionWeight();
        // A NaN weight fails here too, because comparisons with NaN are false, so no separate
        // Finite test is needed.
        Require(weight >= 0.0f && weight <= 1.0f, at("transition weight outside 0..1"));
        const Pose& pose = animator.CurrentPose();
        // Must come before the loop, which uses one index for both pose.parts and asset->parts.
        Require(pose.parts.size() == asset->parts.size(), at("pose has the wrong number of parts"));
        // Tests first and calls Violated itself: handing at(...) to Require would join the part's
        // name into a string for every part of every frame. The last pair of brackets runs the
        // returned function to get the text.
        for (std::size_t i = 0; i < pose.parts.size(); ++i)
            if (!FinitePose(pose.parts[i]))
                Violated(at("pose of part '" + asset->parts[i].name + "' is not finite")());
    }
}

}  // namespace
}  // namespace ps::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ps::fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ps::fuzz;
    auto parsed = ps::AnimatorControllerAsset::Parse(AsText(data, size), kFile);
    if (!parsed) {
        RequireClearError(parsed.error(), kFile);
        // A rejected file is a normal result. Returning 0 lets libFuzzer keep the input in its
        // corpus, where -1 would bar it.
        return 0;
    }
    CheckAsset(*parsed);
    // Moves the asset out of parsed, so CheckAsset has to come first. Each input gets its own
    // asset and Animator.
    Play(std::make_shared<const ps::AnimatorControllerAsset>(std::move(*parsed)));
    return 0;
}
