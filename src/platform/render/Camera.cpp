#include "platform/render/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Device.h"
#include "platform/render/ScreenProjector.h"
#include "platform/scene/Engine.h"

namespace ps {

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
    Camera* first = nullptr;
    for (Camera* camera : engine.FindAll<Camera>()) {
        if (!camera->IsActiveAndEnabled()) continue;
        if (camera->object().CompareTag("MainCamera")) return camera;
        if (!first) first = camera;
    }
    return first;
}

}  // namespace ps
