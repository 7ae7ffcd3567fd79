#include "platform/render/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Device.h"
#include "platform/render/ScreenProjector.h"
#include "platform/scene/Engine.h"

namespace ps {

namespace {

// Cameras between their onEnabled and onDisabled (IsActiveAndEnabled), in enable order, of every
// engine. The list keeps itself right: every camera leaves it in onDisabled, which the engine
// calls for each live component before freeing it (scene unloads and engine shutdown included),
// and entries are Refs filtered by engine, so nothing read from it can outlive its camera or
// belong to another engine. That is why it needs no reset between tests.
std::vector<Ref<Camera>>& Enabled() {
    static std::vector<Ref<Camera>> list;
    return list;
}

// What the scene walk would skip: a camera destroyed this frame, or one below an object that is.
bool Destroyed(const Camera& camera) {
    if (camera.IsDestroyed()) return true;
    for (const SceneObject* o = &camera.object(); o; o = o->parent())
        if (o->IsDestroyed()) return true;
    return false;
}

// The rule of Camera::Main by walking the loaded scenes.
Camera* MainByWalk(Engine& engine) {
    Camera* first = nullptr;
    for (Camera* camera : engine.FindAll<Camera>()) {
        if (!camera->IsActiveAndEnabled()) continue;
        if (camera->object().CompareTag("MainCamera")) return camera;
        if (!first) first = camera;
    }
    return first;
}

}  // namespace

void Camera::onEnabled() {
    Enabled().emplace_back(this);
}

void Camera::onDisabled() {
    std::erase_if(Enabled(), [this](const Ref<Camera>& c) { return !c || c == this; });
}

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView).AtLeast(1.0).AtMost(179.0);
    t.Field("nearClipPlane", &Camera::nearClipPlane).AtLeast(0.0001).AtMost(limits::kDistance);
    t.Field("farClipPlane", &Camera::farClipPlane).AtLeast(0.001).AtMost(limits::kDistance);
    t.Field("backgroundColor", &Camera::backgroundColor);
}

float Camera::Aspect() {
    const int w = Device::ScreenWidth(), h = Device::ScreenHeight();
    return (w > 0 && h > 0) ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
}

float Camera::SafeFov() const {
    return IsFinite(fieldOfView) ? std::clamp(fieldOfView, 1.0f, 179.0f) : 60.0f;
}
float Camera::SafeNear() const {
    return (IsFinite(nearClipPlane) && nearClipPlane > 1e-4f) ? nearClipPlane : 0.3f;
}
float Camera::SafeFar() const {
    const float n = SafeNear();
    return (IsFinite(farClipPlane) && farClipPlane > n * 1.001f) ? farClipPlane : n * 1000.0f;
}

Mat4 Camera::ViewMatrix() const {
    const Vec3 eye = object().position();
    const Quat r = object().rotation();
    return glm::lookAt(eye, eye + r * Vec3(0, 0, 1), r * Vec3(0, 1, 0));
}

Mat4 Camera::ProjectionMatrix() const {
    return glm::perspective(glm::radians(SafeFov()), Aspect(), SafeNear(), SafeFar());
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    return ScreenProjector(*this).WorldToScreenPoint(world);
}

Ray Camera::ScreenPointToRay(const Vec3& screen) const {
    const float width = std::max(1.0f, static_cast<float>(Device::ScreenWidth()));
    const float height = std::max(1.0f, static_cast<float>(Device::ScreenHeight()));
    const float ndcX = screen.x / width * 2.0f - 1.0f;
    const float ndcY = 1.0f - screen.y / height * 2.0f;
    const Mat4 inverse = glm::inverse(ProjectionMatrix() * ViewMatrix());
    Vec4 nearPoint = inverse * Vec4(ndcX, ndcY, -1.0f, 1.0f);
    Vec4 farPoint = inverse * Vec4(ndcX, ndcY, 1.0f, 1.0f);
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    return {Vec3(nearPoint), glm::normalize(Vec3(farPoint) - Vec3(nearPoint))};
}

Camera* Camera::Main(Engine& engine) {
    Camera* only = nullptr;
    Camera* tagged = nullptr;
    int candidates = 0, taggedCount = 0;
    for (const Ref<Camera>& entry : Enabled()) {
        Camera* camera = entry.get();
        if (!camera || &camera->engine() != &engine || !camera->IsActiveAndEnabled() ||
            Destroyed(*camera))
            continue;
        ++candidates;
        only = camera;
        if (camera->object().CompareTag("MainCamera")) ++taggedCount, tagged = camera;
    }
    if (taggedCount == 1) return tagged;
    if (taggedCount == 0 && candidates <= 1) return only;
    return MainByWalk(engine);  // several to choose from: the first in hierarchy order
}

}  // namespace ps
