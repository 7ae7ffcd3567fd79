// CameraTargetFollower: the base of cameras that follow a scene object. It holds the target (set
// in the scene, by code, or found by the tag "Player" when autoTargetPlayer is on), remembers the
// target's Rigidbody, and once per update of its phase re-acquires the player when the target
// is missing or inactive, then calls the overridable FollowTarget(deltaTime).
// Life cycle: the target is looked up at onBegin; it is held by Ref, so a freed target reads as
// none.
// Threading: main thread only.
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "platform/core/Event.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class Rigidbody;

// When the follow step runs.
enum class FollowUpdateType {
    PhysicsStep,  // every fixed step (onPhysicsTick), with the fixed delta; the default
    LateTick,     // every frame after all onTick (onLateTick), with the frame delta
    Manual,       // only through ManualUpdate(deltaTime)
};

template <>
struct EnumNames<FollowUpdateType> {
    static constexpr std::array<std::pair<FollowUpdateType, const char*>, 3> values{{
        {FollowUpdateType::PhysicsStep, "PhysicsStep"},
        {FollowUpdateType::LateTick, "LateTick"},
        {FollowUpdateType::Manual, "Manual"},
    }};
};

class CameraTargetFollower : public Component {
public:
    static constexpr const char* kPlayerTag = "Player";

    Ref<SceneObject> target;       // the followed object (scene reference or code)
    bool autoTargetPlayer = true;  // pick the active object tagged "Player" when there is none
    FollowUpdateType updateType = FollowUpdateType::PhysicsStep;

    // Sets (or, with null, clears) the target and remembers its Rigidbody.
    void SetTarget(SceneObject* newTarget);
    SceneObject* Target() const { return target.get(); }
    // The target's Rigidbody as found when the target was set; null without one.
    Rigidbody* targetRigidbody() const { return targetRigidbody_.get(); }
    // Makes the first active object tagged "Player" (active scene, then the persistent one) the
    // target; leaves the target alone when there is none.
    void FindAndTargetPlayer();
    // One update for updateType == Manual (ignored for the other phases).
    void ManualUpdate(float deltaTime);

    void onBegin() override;
    void onPhysicsTick() override;
    void onLateTick() override;

    // Lists the base's fields for a derived follower's own Reflect.
    template <typename T>
    static void ReflectFollowerFields(FieldTable<T>& t) {
        t.Field("target", &CameraTargetFollower::target);
        t.Field("autoTargetPlayer", &CameraTargetFollower::autoTargetPlayer);
        t.Field("updateType", &CameraTargetFollower::updateType);
    }
    static void Reflect(TypeBuilder<CameraTargetFollower>& t) { ReflectFollowerFields(t); }

protected:
    // The follow step, once per update of the configured phase, after the re-acquire rule.
    virtual void FollowTarget(float deltaTime) {}

private:
    void UpdateStep(float deltaTime);

    Ref<Rigidbody> targetRigidbody_;
};

// The first object tagged `tag` that is active in the hierarchy, searching the active scene,
// then the one that survives loads, in hierarchy order; null when none.
SceneObject* FindObjectWithTag(Engine& engine, std::string_view tag);

}  // namespace ps
