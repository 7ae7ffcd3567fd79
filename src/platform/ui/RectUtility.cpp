/*
 * Flips a window point into UI world space using the rectangle's frame; the local form then also
 * undoes the frame's origin and scale.
 */
#include "platform/ui/RectUtility.h"

#include "platform/ui/RectTransform.h"

namespace ps {

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint, const Camera*,
                                        Vec2& out) {
    // Without a canvas the frame carries no window height to flip y with.
    if (!rect.canvas()) return false;
    const RectFrame frame = rect.frame();
    // ToLocal divides by both scale components.
    if (frame.scale.x == 0.0f || frame.scale.y == 0.0f) return false;
    out = frame.ToLocal(frame.WindowToWorld(screenPoint));
    return true;
}

bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vec2 screenPoint, const Camera*,
                                        Vec3& out) {
    if (!rect.canvas()) return false;
    const RectFrame frame = rect.frame();
    const Vec2 world = frame.WindowToWorld(screenPoint);
    out = Vec3(world.x, world.y, 0.0f);
    return true;
}

}  // namespace ps
