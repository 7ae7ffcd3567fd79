/*
 * Tests whether a projected point is on screen and places the edge arrow for one that is not. Both
 * functions depend only on their arguments.
 */
#include "platform/render/OffscreenIndicator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ps {

void OffscreenIndicator::Reflect(TypeBuilder<OffscreenIndicator>& t) {
    t.Field("color", &OffscreenIndicator::color);
    t.Field("margin", &OffscreenIndicator::margin).AtLeast(0).AtMost(limits::kUiSize);
    t.Field("size", &OffscreenIndicator::size).AtLeast(0).AtMost(limits::kUiSize);
}

bool IsScreenPointVisible(const Vec3& p, float screenWidth, float screenHeight) {
    return p.z > 0.0f && p.x > 0.0f && p.x < screenWidth && p.y > 0.0f && p.y < screenHeight;
}

IndicatorPlacement PlaceIndicator(const Vec3& p, float screenWidth, float screenHeight, float margin) {
    const Vec2 centre{screenWidth * 0.5f, screenHeight * 0.5f};
    if (!(margin >= 0.0f)) margin = 0.0f;  // NaN too
    const float halfX = std::max(0.0f, centre.x - margin);
    const float halfY = std::max(0.0f, centre.y - margin);

    Vec2 d = Vec2(p.x, p.y) - centre;
    const float length = glm::length(d);
    IndicatorPlacement out;
    if (!std::isfinite(length) || length < 1e-4f) {
        // The default direction already points down, so only the tip is set.
        out.tip = centre + Vec2(0.0f, halfY);
        return out;
    }
    out.direction = d / length;
    // Scale the ray so it meets the inset rectangle's nearest side.
    const float inf = std::numeric_limits<float>::infinity();
    // The smaller scale is the side hit first. On 800 x 600 with margin 50, an offset along (0.6,
    // 0.8) gives 583.3 and 312.5, so the tip is (587.5, 550). Infinity rules out a side the ray
    // runs parallel to.
    const float sx = std::abs(out.direction.x) > 1e-6f ? halfX / std::abs(out.direction.x) : inf;
    const float sy = std::abs(out.direction.y) > 1e-6f ? halfY / std::abs(out.direction.y) : inf;
    out.tip = centre + out.direction * std::min(sx, sy);
    return out;
}

}  // namespace ps
