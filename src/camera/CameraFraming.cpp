/*
 * Sets the camera's field of view from the screen's aspect, then slides the camera forward if the
 * ground seen at the stick's band lies too far before the floor's near edge. Apply does both, at
 * onBegin and on each tick. The floor found by a search is cached in _floor and reused while it
 * stays active.
 */
#include "camera/CameraFraming.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraFollow.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"

namespace ps {

void CameraFraming::Reflect(TypeBuilder<CameraFraming>& t) {
    t.Field("_portraitFieldOfView", &CameraFraming::_portraitFieldOfView).AtLeast(1.0).AtMost(179.0);
    t.Field("_landscapeFieldOfView", &CameraFraming::_landscapeFieldOfView).AtLeast(1.0).AtMost(179.0);
    t.Field("_stickTop", &CameraFraming::_stickTop).AtLeast(0.0).AtMost(1.0);
    t.Field("_edgeMargin", &CameraFraming::_edgeMargin).AtLeast(0.0).AtMost(limits::kDistance);
}

float CameraFraming::FieldOfViewFor(float aspect) const {
    // An aspect of 1 gives 0 and 60 degrees, 16:9 gives 1 and 46, and about 1.39 gives 0.5 and 53
    // with the default angles. An aspect that is not finite counts as portrait.
    const float t = std::isfinite(aspect)
                        ? std::clamp((aspect - kPortraitAspect) / (kLandscapeAspect - kPortraitAspect), 0.0f, 1.0f)
                        : 0.0f;
    return _portraitFieldOfView + (_landscapeFieldOfView - _portraitFieldOfView) * t;
}

void CameraFraming::Apply() {
    Camera* camera = GetComponent<Camera>();
    if (!camera) {
        if (!_warned) log::Error("CameraFraming on '{}' has no Camera on its object", object().name());
        _warned = true;
        return;
    }
    // The angle comes first because the floor check casts a ray through this camera.
    camera->fieldOfView = FieldOfViewFor(Camera::Aspect());
    KeepFloorToTheStick(*camera);
}

const MeshRenderer* CameraFraming::Floor() {
    if (const MeshRenderer* floor = _floor.get(); floor && floor->IsActiveAndEnabled()) return floor;
    _floor = {};
    float largest = 0.0f;
    for (MeshRenderer* r : engine().FindAll<MeshRenderer>()) {
        if (r->mesh != MeshKind::Plane || !r->IsActiveAndEnabled()) continue;
        const Vec3 s = glm::abs(r->object().lossyScale());
        // Starting from 0, this passes over planes with no area, and of two equal planes the first
        // found is kept.
        if (!IsFinite(s) || s.x * s.z <= largest) continue;
        largest = s.x * s.z;
        _floor = Ref<MeshRenderer>(r);
    }
    return _floor.get();
}

void CameraFraming::KeepFloorToTheStick(Camera& camera) {
    if (Device::ScreenWidth() <= 0 || Device::ScreenHeight() <= 0) return;
    // Only at the follow camera's own offset: its scripted shots frame themselves.
    float weight = 1.0f;
    if (const auto* follow = GetComponent<CameraFollow>())
        weight = std::clamp(1.0f - glm::length(follow->_offset - follow->startOffset()) / 2.0f, 0.0f, 1.0f);
    // The weight fades over 2 units of offset: 0.5 away from the start offset leaves 0.75, and 2
    // or more leaves nothing to do.
    if (weight <= 0.0f) return;
    const MeshRenderer* floor = Floor();
    if (!floor) return;

    const Vec3 viewForward = object().rotation() * Vec3(0, 0, 1);
    Vec3 forward(viewForward.x, 0.0f, viewForward.z);
    if (glm::length(forward) < 1e-3f) return;  // looking straight down: no near edge
    forward = glm::normalize(forward);
    const SceneObject& plane = floor->object();
    const Vec3 half = glm::abs(plane.lossyScale()) * 5.0f;  // the plane is 10 m across at scale 1
    // The smallest reach of the floor along the view direction. A plane at the origin with scale 2
    // has half sides of 10, so looking along +z gives -10.
    const float nearEdge = glm::dot(plane.position(), forward) -
                           (std::abs(forward.x) * half.x + std::abs(forward.z) * half.z);

    const Ray ray = camera.ScreenPointToRay(
        Vec3(Device::ScreenWidth() * 0.5f, Device::ScreenHeight() * _stickTop, 0.0f));
    // Also keeps the division below away from zero.
    if (ray.direction.y > -1e-3f) return;  // that line of the screen sees no ground
    const Vec3 ground = ray.GetPoint((plane.position().y - ray.origin.y) / ray.direction.y);
    // With the edge at -10, a margin of 0.3 and ground seen at -12, 1.7 is missing, and the camera
    // moves that far at full weight. A negative result means the floor already reaches down far
    // enough.
    const float missing = nearEdge - _edgeMargin - glm::dot(ground, forward);
    if (missing > 0.0f && IsFinite(ground))
        object().SetPosition(object().position() + forward * (missing * weight));
}

}  // namespace ps
