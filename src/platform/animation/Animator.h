// The runtime animator: plays one controller asset's state machine for one model, holds its
// parameter values and produces the blended local pose of every part each Update.
// Life cycle: built from a shared asset (default state current, pose = that state at time 0);
// Update(dt) once per frame; Reset() returns it to the default state and default parameters.
// Threading: one thread (the main thread) owns an animator; the asset may be shared by many.
// Reporting goes through an AnimatorListener, called synchronously inside Update.
#pragma once

#include "platform/animation/AnimatorControllerAsset.h"
#include "platform/animation/AnimatorListener.h"
#include "platform/animation/AnimatorParameters.h"
#include "platform/animation/Pose.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace ps {

class Animator {
public:
    explicit Animator(std::shared_ptr<const AnimatorControllerAsset> asset);

    const AnimatorControllerAsset& Asset() const { return *asset_; }

    // Receives state entries and clip events; may be null. Not owned: clear it (or destroy the
    // animator) before the listener dies. A copy of an animator starts without a listener
    // (a copied model reports to its own listener, never to the original's); a move keeps it.
    void SetListener(AnimatorListener* listener) { listener_.ptr = listener; }

    // --- Parameters -------------------------------------------------------------------------
    // By name or by pre-hashed id (Id(name), the same in every controller). An unknown name or
    // a call of the wrong type is logged once per parameter and ignored; getters then return
    // false / 0. SetFloat ignores NaN and infinities (logged once). GetBool also reads triggers.
    static ParamId Id(std::string_view name) { return ParamId::Of(name); }

    void SetBool(std::string_view name, bool value) { SetBool(Id(name), value, name); }
    void SetBool(ParamId id, bool value) { SetBool(id, value, {}); }
    bool GetBool(std::string_view name) const { return GetBool(Id(name), name); }
    bool GetBool(ParamId id) const { return GetBool(id, {}); }

    void SetInteger(std::string_view name, std::int32_t value) {
        SetInteger(Id(name), value, name);
    }
    void SetInteger(ParamId id, std::int32_t value) { SetInteger(id, value, {}); }
    std::int32_t GetInteger(std::string_view name) const { return GetInteger(Id(name), name); }
    std::int32_t GetInteger(ParamId id) const { return GetInteger(id, {}); }

    void SetFloat(std::string_view name, float value) { SetFloat(Id(name), value, name); }
    void SetFloat(ParamId id, float value) { SetFloat(id, value, {}); }
    float GetFloat(std::string_view name) const { return GetFloat(Id(name), name); }
    float GetFloat(ParamId id) const { return GetFloat(id, {}); }

    // A trigger stays set until a firing transition that tests it consumes it, or ResetTrigger.
    void SetTrigger(std::string_view name) { SetTrigger(Id(name), true, name); }
    void SetTrigger(ParamId id) { SetTrigger(id, true, {}); }
    void ResetTrigger(std::string_view name) { SetTrigger(Id(name), false, name); }
    void ResetTrigger(ParamId id) { SetTrigger(id, false, {}); }

    // --- Playback ---------------------------------------------------------------------------
    // One step, in this order: (on the first Update) report the default state's entry;
    // evaluate transitions and fire at most one (report its target's entry); advance the
    // state(s) by dt times the state speed; report the clip events crossed; finish or continue
    // the cross-fade; compute the pose. dt [s] [Limit: finite, >= 0].
    void Update(float dt);

    // Back to the default state (entry reported again on the next Update), default parameter
    // values, no cross-fade. Not from inside a listener callback.
    void Reset();

    int CurrentStateIndex() const { return current_.state; }
    std::string_view CurrentStateName() const;
    // Time in the current state over its clip length: 0 on entry, 1 after one pass; keeps
    // growing while a looping state repeats (its fractional part is the position in the loop).
    float NormalizedTime() const;
    // True while cross-fading into the current state.
    bool IsInTransition() const { return fade_ != Fade::None; }
    // Weight of the current state in the blended pose: 0..1 during a cross-fade, 1 otherwise.
    float TransitionWeight() const;

    // --- Pose -------------------------------------------------------------------------------
    // The blended local transform of every part of the asset (index = asset part index),
    // valid after construction and after every Update.
    const Pose& CurrentPose() const { return pose_; }
    // Overrides the rest pose of one part for this animator (e.g. the model's own placement).
    void SetRestPose(int part, const PartPose& rest);

private:
    enum class Fade : std::uint8_t { None, FromState, FromSnapshot };

    // One state being played: its time and the span of its last advance.
    struct Playback {
        int state = 0;
        double time = 0.0;            // [s] of clip time since entry
        double advFrom = 0.0;         // last advance: from ...
        double advTo = 0.0;           // ... to
        bool advIncludesFrom = true;  // the last advance was the first after entry
        bool fresh = true;            // entered, not yet advanced
    };

    void SetBool(ParamId id, bool value, std::string_view name);
    bool GetBool(ParamId id, std::string_view name) const;
    void SetInteger(ParamId id, std::int32_t value, std::string_view name);
    std::int32_t GetInteger(ParamId id, std::string_view name) const;
    void SetFloat(ParamId id, float value, std::string_view name);
    float GetFloat(ParamId id, std::string_view name) const;
    void SetTrigger(ParamId id, bool set, std::string_view name);

    // Index of the parameter, or -1 after logging (once per id) why the call is ignored.
    int Resolve(ParamId id, std::string_view name, ParamType want, bool triggerOk = false) const;
    void WarnOnce(ParamId id, std::string_view message) const;

    const Transition* Evaluate() const;
    bool ConditionsHold(const Transition& t) const;
    bool ExitTimePassed(const Transition& t) const;
    void Fire(const Transition& t);
    void Enter(int state);
    void ReportEntry(int state);
    float Speed(int state) const;
    void Advance(Playback& p, float dt);
    void ReportEvents(const Playback& p);
    void ComputePose();

    std::shared_ptr<const AnimatorControllerAsset> asset_;
    AnimatorParameters params_;
    struct ListenerSlot {
        AnimatorListener* ptr = nullptr;
        ListenerSlot() = default;
        ListenerSlot(const ListenerSlot&) {}
        ListenerSlot(ListenerSlot&& o) noexcept : ptr(o.ptr) {}
        ListenerSlot& operator=(const ListenerSlot&) {
            ptr = nullptr;
            return *this;
        }
        ListenerSlot& operator=(ListenerSlot&& o) noexcept {
            ptr = o.ptr;
            return *this;
        }
    };
    ListenerSlot listener_;

    Playback current_;
    Playback source_;  // the state faded out of (Fade::FromState)
    Fade fade_ = Fade::None;
    float fadeElapsed_ = 0.0f;
    float fadeDuration_ = 0.0f;

    Pose rest_;
    Pose pose_;
    Pose scratch_;   // the fade source's samples
    Pose snapshot_;  // pose frozen when a cross-fade was interrupted (Fade::FromSnapshot)

    bool started_ = false;
    bool updating_ = false;
    mutable std::vector<std::uint64_t> warned_;  // ids already logged
};

}  // namespace ps
