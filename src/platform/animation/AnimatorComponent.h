// AnimatorComponent ("Animator"): plays a controller asset on the object's part hierarchy. Each
// part of the controller is bound to the first descendant object of the same name (depth first,
// in child order) and receives the sampled local position, rotation and scale every frame.
// State behaviours named by the controller are created per state when the controller is bound;
// clip events call the registered operation of that name on every component of this object.
// Life cycle: the controller is bound on onBegin (or the first update or parameter call, if that
// comes first); a missing or malformed controller is logged once and leaves the component inert.
// Updated by AnimationSystem in frame phase 6 while enabled; disabled, it keeps its state.
// Threading: main thread only. Behaviours and event operations run inside the update; they may
// set parameters, disable this animator or destroy objects (deferred) safely.
#pragma once

#include "platform/animation/AnimStateBehaviour.h"
#include "platform/animation/Animator.h"
#include "platform/core/Event.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ps {

class AnimationSystem;

class AnimatorComponent : public Component {
public:
    std::string controller;  // asset path relative to assets/, e.g. "animation/Fighter.json"
    float speed = 1.0f;      // playback multiplier [Limit: >= 0; NaN counts as 0]

    AnimatorComponent();
    ~AnimatorComponent() override;

    static void Reflect(TypeBuilder<AnimatorComponent>& t);

    void onBegin() override;
    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

    // Parameters (see Animator): unknown names and wrong types are logged once and ignored;
    // on an inert component every call does nothing and getters return false / 0.
    void SetBool(std::string_view name, bool value);
    void SetBool(ParamId id, bool value);
    bool GetBool(std::string_view name);
    bool GetBool(ParamId id);
    void SetInteger(std::string_view name, std::int32_t value);
    void SetInteger(ParamId id, std::int32_t value);
    std::int32_t GetInteger(std::string_view name);
    std::int32_t GetInteger(ParamId id);
    void SetFloat(std::string_view name, float value);
    void SetFloat(ParamId id, float value);
    float GetFloat(std::string_view name);
    float GetFloat(ParamId id);
    void SetTrigger(std::string_view name);
    void SetTrigger(ParamId id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(ParamId id);

    // "" while inert.
    std::string_view CurrentStateName();
    // Time in the current state over its clip length (see Animator::NormalizedTime); 0 if inert.
    float NormalizedTime();
    bool IsInTransition();

    // Binds the controller now if that was not tried yet; true when it is playable.
    bool EnsureBound();
    bool IsBound() const { return animator_ != nullptr; }
    // Looks the part objects up again (after the hierarchy changed). Not during an update.
    void RebindParts();
    // The bound object of a part, or null (unbound part or inert component).
    SceneObject* PartObject(std::string_view part) const;
    // The runtime animator, or null while inert.
    Animator* animator() { return animator_.get(); }
    std::uint64_t serial() const { return serial_; }

    // One frame of playback (called by AnimationSystem): advance by dt x speed, write the pose.
    void Advance(float dt);

private:
    class Reports;
    void Bind();
    void OnStateEntered(const StateInfo& state);
    void OnEvent(std::string_view op);
    void WritePose();
    AnimationSystem& System();

    std::uint64_t serial_;
    AnimationSystem* system_ = nullptr;
    std::shared_ptr<const AnimatorControllerAsset> asset_;
    std::unique_ptr<Animator> animator_;
    std::unique_ptr<Reports> reports_;
    std::vector<Ref<SceneObject>> parts_;  // by asset part index; empty = none, or freed
    std::vector<std::vector<std::unique_ptr<AnimStateBehaviour>>> behaviours_;  // by state
    bool bindTried_ = false;
    bool updating_ = false;
};

}  // namespace ps
