/*
 * Takes the matrices and screen size at construction, then carries each point through view and
 * clip space to pixels without going back to the camera.
 */
#include "platform/render/ScreenProjector.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Device.h"
#include "platform/render/Camera.h"

namespace ps {

ScreenProjector::ScreenProjector(const Camera& camera)
    : view_(camera.ViewMatrix()),
      projection_(camera.ProjectionMatrix()),
      width_(static_cast<float>(Device::ScreenWidth())),
      height_(static_cast<float>(Device::ScreenHeight())) {}

Vec3 ScreenProjector::WorldToScreenPoint(const Vec3& world) const {
    const Vec4 view = view_ * Vec4(world, 1.0f);
    const Vec4 clip = projection_ * view;
    const float depth = -view.z;
    const float w = std::max(std::abs(clip.w), 1e-6f);
    const float ndcX = clip.x / w, ndcY = clip.y / w;
    // NDC y points up, so it is flipped: ndcY 1 gives pixel row 0.
    return {(ndcX * 0.5f + 0.5f) * width_, (0.5f - ndcY * 0.5f) * height_, depth};
}

}  // namespace ps
