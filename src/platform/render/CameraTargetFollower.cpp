/*
 * Runs one follow step per update, from whichever entry point updateType selects; the others
 * return without effect. A step may first look for the tagged player again, then hands over to
 * FollowTarget. Changes of target go through SetTarget, which keeps the remembered body in step
 * with it.
 */
#include "platform/render/CameraTargetFollower.h"

#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"

namespace ps {

namespace {

// Depth-first, parent before children. An inactive or destroyed object hides its whole subtree
// from the search.
SceneObject* FindTagged(SceneObject& object, std::string_view tag) {
    if (!object.activeInHierarchy() || object.IsDestroyed()) return nullptr;
    if (object.CompareTag(tag)) return &object;
    for (SceneObject* child : object.children())
        if (SceneObject* found = FindTagged(*child, tag)) return found;
    return nullptr;
}

}  // namespace

SceneObject* FindObjectWithTag(Engine& engine, std::string_view tag) {
    for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
        for (SceneObject* root : scene->roots())
            if (SceneObject* found = FindTagged(*root, tag)) return found;
    return nullptr;
}

void CameraTargetFollower::SetTarget(SceneObject* newTarget) {
    target = newTarget;
    targetRigidbody_ = newTarget ? newTarget->GetComponent<Rigidbody>() : nullptr;
}

void CameraTargetFollower::FindAndTargetPlayer() {
    if (SceneObject* player = FindObjectWithTag(engine(), kPlayerTag)) SetTarget(player);
}

void CameraTargetFollower::ManualUpdate(float deltaTime) {
    if (updateType == FollowUpdateType::Manual) UpdateStep(deltaTime);
}

void CameraTargetFollower::onBegin() {
    if (autoTargetPlayer && !target)
        FindAndTargetPlayer();
    else
        SetTarget(target.get());  // a target from the scene file: remember its body
}

void CameraTargetFollower::onPhysicsTick() {
    if (updateType == FollowUpdateType::PhysicsStep)
        UpdateStep(static_cast<float>(engine().time().fixedDeltaTime()));
}

void CameraTargetFollower::onLateTick() {
    if (updateType == FollowUpdateType::LateTick)
        UpdateStep(static_cast<float>(engine().time().deltaTime()));
}

void CameraTargetFollower::UpdateStep(float deltaTime) {
    // With no active player to be found the old target stays, and the search repeats on the next
    // step. FollowTarget runs either way, so an override has to cope with a null or inactive
    // target.
    if (autoTargetPlayer && (!target || !target->activeInHierarchy())) FindAndTargetPlayer();
    FollowTarget(deltaTime);
}

}  // namespace ps
