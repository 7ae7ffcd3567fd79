/*
 * Plays one controller's state machine and turns it into a blended pose. Each Update tests
 * transitions against the parameters, moves the clip times on, reports the events passed and then
 * rebuilds the pose, so callbacks run before the pose is final. The current state and an optional
 * fade source share one time-keeping record, whose last advance span drives both the events and
 * the exit times. Parameter calls go through one lookup that turns bad ids or types into a single
 * warning.
 */
#include "platform/animation/Animator.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace ps {

// The asset must not be null: asset_ is initialised first and the other members read it. All four
// poses start as copies of the rest pose, which gives them the equal part counts that ComputePose
// relies on.
Animator::Animator(std::shared_ptr<const AnimatorControllerAsset> asset)
    : asset_(std::move(asset)),
      params_(asset_->parameters),
      rest_(asset_->RestPose()),
      pose_(rest_),
      scratch_(rest_),
      snapshot_(rest_) {
    assert(!asset_->states.empty());
    // No entry is reported here, as no listener can be set yet; the first Update does that.
    Enter(asset_->defaultState);
    ComputePose();
}

// --- Parameters ---------------------------------------------------------------------------

void Animator::WarnOnce(ParamId id, std::string_view message) const {
    // The key is the id alone, so a parameter gets one warning whatever the fault: after a
    // wrong-type call is logged, a later NaN for the same id is dropped silently.
    if (std::find(warned_.begin(), warned_.end(), id.hash) != warned_.end()) return;
    warned_.push_back(id.hash);
    log::Warn("animator '{}': {} (ignored)", asset_->source, message);
}

int Animator::Resolve(ParamId id, std::string_view name, ParamType want, bool triggerOk) const {
    const int index = params_.Find(id);
    if (index == AnimatorParameters::kNotFound) {
        if (name.empty()) {
            WarnOnce(id, fmt::format("unknown parameter id {:#x}", id.hash));
        } else {
            WarnOnce(id, fmt::format("unknown parameter '{}'", name));
        }
        return index;
    }
    const ParameterDef& def = params_.Def(index);
    if (def.type != want && !(triggerOk && def.type == ParamType::Trigger)) {
        WarnOnce(id, fmt::format("parameter '{}' is a {}, used as a {}", def.name,
                                 ParamTypeName(def.type), ParamTypeName(want)));
        // A wrong type looks like a missing parameter to callers, so their index test keeps them
        // from touching the wrong value field.
        return AnimatorParameters::kNotFound;
    }
    return index;
}

void Animator::SetBool(ParamId id, bool value, std::string_view name) {
    const int i = Resolve(id, name, ParamType::Bool);
    if (i >= 0) params_.Value(i).b = value;
}

bool Animator::GetBool(ParamId id, std::string_view name) const {
    // Triggers keep their state in the same field b as bools, so one read serves both.
    const int i = Resolve(id, name, ParamType::Bool, /*triggerOk=*/true);
    return i >= 0 && params_.Value(i).b;
}

void Animator::SetInteger(ParamId id, std::int32_t value, std::string_view name) {
    const int i = Resolve(id, name, ParamType::Int);
    if (i >= 0) params_.Value(i).i = value;
}

std::int32_t Animator::GetInteger(ParamId id, std::string_view name) const {
    const int i = Resolve(id, name, ParamType::Int);
    return i >= 0 ? params_.Value(i).i : 0;
}

void Animator::SetFloat(ParamId id, float value, std::string_view name) {
    const int i = Resolve(id, name, ParamType::Float);
    if (i < 0) return;
    // The old value stays. A NaN or infinity stored here could reach Speed and spoil the clip time
    // for good.
    if (!std::isfinite(value)) {
        WarnOnce(id, fmt::format("parameter '{}' set to a non-finite value", params_.Def(i).name));
        return;
    }
    params_.Value(i).f = value;
}

float Animator::GetFloat(ParamId id, std::string_view name) const {
    const int i = Resolve(id, name, ParamType::Float);
    return i >= 0 ? params_.Value(i).f : 0.0f;
}

void Animator::SetTrigger(ParamId id, bool set, std::string_view name) {
    const int i = Resolve(id, name, ParamType::Trigger);
    if (i >= 0) params_.Value(i).b = set;
}

// --- Playback -----------------------------------------------------------------------------

void Animator::Update(float dt) {
    assert(!updating_ && "Animator::Update called from one of its own callbacks");
    assert(std::isfinite(dt) && dt >= 0.0f);
    // Repeats the check for builds where assert is compiled out; a bad dt then counts as 0. NaN
    // fails dt >= 0, infinity fails the second test.
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
    updating_ = true;

    // 1. The default state counts as entered on the first update.
    if (!started_) {
        // Set even without a listener, so one attached after this Update does not hear of the
        // default state's entry. Parameters set in the callback already count in the transition
        // test below.
        started_ = true;
        ReportEntry(current_.state);
    }
    // 2. At most one transition, against the parameters as they are now.
    if (const Transition* t = Evaluate()) Fire(*t);
    // 3. Advance the played states.
    Advance(current_, dt);
    // A state entered in this Update is advanced by the full dt too, and the state it replaces
    // keeps moving while it fades.
    if (fade_ == Fade::FromState) Advance(source_, dt);
    // 4. Events crossed by this advance: the state fading out first, then the current one.
    if (fade_ == Fade::FromState) ReportEvents(source_);
    ReportEvents(current_);
    // 5. Cross-fade progress.
    if (fade_ != Fade::None) {
        // Fade time ignores state speeds. With a duration of 0.25 and dt 0.1 the weights are 0.4
        // and 0.8; the third Update reaches 0.3, ends the fade and shows the current state alone.
        fadeElapsed_ += dt;
        if (fadeElapsed_ >= fadeDuration_) fade_ = Fade::None;
    }
    // 6. Pose.
    ComputePose();
    updating_ = false;
}

// Keeps the listener, the rest pose overrides and the list of warnings already given.
void Animator::Reset() {
    assert(!updating_ && "Animator::Reset called from one of its own callbacks");
    params_.ResetToDefaults();
    fade_ = Fade::None;
    started_ = false;
    Enter(asset_->defaultState);
    ComputePose();
}

// List order is priority: the first transition that passes wins, and any-state ones come before
// the state's own.
const Transition* Animator::Evaluate() const {
    const int cur = current_.state;
    for (const Transition& t : asset_->anyStateTransitions) {
        // Without this, a condition that stays true, such as a bool, would restart the state on
        // each Update and hold it near its start.
        if (t.target == cur && !t.canTransitionToSelf) continue;
        if (ConditionsHold(t)) return &t;
    }
    // A cross-fade in progress is interrupted only by any-state transitions.
    if (fade_ != Fade::None) return nullptr;
    for (const Transition& t : asset_->states[size_t(cur)].transitions) {
        if (t.hasExitTime && !ExitTimePassed(t)) continue;
        if (ConditionsHold(t)) return &t;
    }
    return nullptr;
}

// All conditions must hold; an empty list holds, which allows transitions that depend on exit time
// alone.
bool Animator::ConditionsHold(const Transition& t) const {
    for (const Condition& c : t.conditions) {
        const ParamValue& v = params_.Value(c.param);
        const bool isInt = params_.Def(c.param).type == ParamType::Int;
        const auto compare = [&](auto op) {
            // The threshold is cast to int32 for an Int parameter, dropping any fraction, so op
            // compares two values of one type.
            return isInt ? op(v.i, static_cast<std::int32_t>(c.threshold)) : op(v.f, c.threshold);
        };
        bool holds = false;
        switch (c.mode) {
            case ConditionMode::If:
                holds = v.b;
                break;
            case ConditionMode::IfNot:
                holds = !v.b;
                break;
            case ConditionMode::Greater:
                holds = compare([](auto a, auto b) { return a > b; });
                break;
            case ConditionMode::Less:
                holds = compare([](auto a, auto b) { return a < b; });
                break;
            case ConditionMode::Equals:
                holds = compare([](auto a, auto b) { return a == b; });
                break;
            case ConditionMode::NotEqual:
                holds = compare([](auto a, auto b) { return a != b; });
                break;
        }
        if (!holds) return false;
    }
    return true;
}

// A non-looping state (or an exit time of 1 or more) passes once its normalised time reaches
// the exit time. A looping state with an exit time below 1 passes on the update that follows
// each crossing of exitTime + k (k = 0, 1, ...): it leaves at that point of some loop.
bool Animator::ExitTimePassed(const Transition& t) const {
    const AnimationClip& clip = asset_->clips[size_t(asset_->states[size_t(current_.state)].clip)];
    const double len = clip.length;
    const double to = current_.advTo / len;
    const double e = t.exitTime;
    // Also keeps to - e at 0 or more for the floor below.
    if (to < e) return false;
    if (!clip.loop || e >= 1.0) return true;
    const double from = current_.advFrom / len;
    // With exit time 0.75 and an advance from 1.5 to 1.8, the point is 0.75 + floor(1.05) = 1.75,
    // which lies in the span, so it passes. The next advance, 1.8 to 2.1, gives 1.75 again, now
    // behind the span, so it fails until 2.75 is reached.
    const double point = e + std::floor(to - e);  // the last exitTime + k at or before `to`
    return current_.advIncludesFrom ? point >= from : point > from;
}

void Animator::Fire(const Transition& t) {
    // Triggers tested by the transition are used up.
    for (const Condition& c : t.conditions) {
        // Clears the trigger before the entry callback runs, so a listener that sets it again
        // there keeps it for the next Update.
        if (params_.Def(c.param).type == ParamType::Trigger) params_.Value(c.param).b = false;
    }
    if (t.duration > 0.0f) {
        if (fade_ == Fade::None) {
            // Must be copied before Enter overwrites current_.
            source_ = current_;
            fade_ = Fade::FromState;
        } else {
            snapshot_ = pose_;  // the blend shown last: fade on from there, no pop
            // A snapshot has no clip time, so the interrupted states stop advancing and report no
            // more events.
            fade_ = Fade::FromSnapshot;
        }
        fadeElapsed_ = 0.0f;
        fadeDuration_ = t.duration;
    } else {
        // A transition without duration cuts at once and drops any fade still running.
        fade_ = Fade::None;
    }
    Enter(t.target);
    // Comes after Enter, so a listener that queries the animator sees the new state. Conditions it
    // changes are tested in the next Update.
    ReportEntry(t.target);
}

void Animator::Enter(int state) {
    // Resets time and fresh together, so a transition to the same state restarts it.
    current_ = Playback{state};
}

void Animator::ReportEntry(int state) {
    if (listener_.ptr == nullptr) return;
    const AnimatorState& s = asset_->states[size_t(state)];
    listener_.ptr->onStateEntered(StateInfo{state, s.name, s.behaviours});
}

float Animator::Speed(int state) const {
    const AnimatorState& s = asset_->states[size_t(state)];
    float speed = s.speed;
    if (s.speedParam != AnimatorState::kNoParam) speed *= params_.Value(s.speedParam).f;
    // A speed of 1.5 with a parameter of 2 gives 3; a parameter of -1 gives 0 and freezes the
    // state. NaN also fails the test and gives 0.
    return speed > 0.0f ? speed : 0.0f;  // never backwards
}

void Animator::Advance(Playback& p, float dt) {
    p.advFrom = p.time;
    p.time += static_cast<double>(dt) * Speed(p.state);
    p.advTo = p.time;
    // Only the first advance after entry includes its start. Spans run [0, 0.1], then (0.1, 0.2],
    // so a point on a boundary counts once.
    p.advIncludesFrom = p.fresh;
    p.fresh = false;
}

void Animator::ReportEvents(const Playback& p) {
    if (listener_.ptr == nullptr) return;
    const AnimationClip& clip = asset_->clips[size_t(asset_->states[size_t(p.state)].clip)];
    clip.ForEachEventCrossed(p.advFrom, p.advTo, p.advIncludesFrom, [this](const ClipEvent& ev) {
        // Tested again for each event, because a callback may clear the listener while the loop
        // runs.
        if (listener_.ptr != nullptr) listener_.ptr->onEvent(ev.op);
    });
}

void Animator::ComputePose() {
    const auto sample = [this](const Playback& p, Pose& out) {
        // Starting from rest means that whatever the clip leaves unwritten shows the rest pose,
        // not last frame's values. The copy needs out to have as many parts as rest_.
        std::copy(rest_.parts.begin(), rest_.parts.end(), out.parts.begin());
        const AnimationClip& clip = asset_->clips[size_t(asset_->states[size_t(p.state)].clip)];
        clip.Sample(clip.LocalTime(p.time), out);
    };
    sample(current_, pose_);
    if (fade_ == Fade::None) return;
    const Pose* from = &snapshot_;
    if (fade_ == Fade::FromState) {
        sample(source_, scratch_);
        from = &scratch_;
    }
    const float w = TransitionWeight();
    for (size_t i = 0; i < pose_.parts.size(); ++i) {
        // w is the share of the current state; the rest comes from the source or snapshot.
        pose_.parts[i] = Blend(from->parts[i], pose_.parts[i], w);
    }
}

// --- Queries --------------------------------------------------------------------------------

std::string_view Animator::CurrentStateName() const {
    return asset_->states[size_t(current_.state)].name;
}

float Animator::NormalizedTime() const {
    const AnimatorState& s = asset_->states[size_t(current_.state)];
    return static_cast<float>(current_.time / asset_->clips[size_t(s.clip)].length);
}

float Animator::TransitionWeight() const {
    if (fade_ == Fade::None) return 1.0f;
    // No division by zero: Fire starts a fade only with a duration above 0.
    return std::clamp(fadeElapsed_ / fadeDuration_, 0.0f, 1.0f);
}

void Animator::SetRestPose(int part, const PartPose& rest) {
    assert(part >= 0 && static_cast<size_t>(part) < rest_.parts.size());
    rest_.parts[size_t(part)] = rest;
    // During an Update the pose is computed after the callbacks, so the change is picked up there.
    // A snapshot being faded from keeps the old rest values.
    if (!updating_) ComputePose();
}

}  // namespace ps
