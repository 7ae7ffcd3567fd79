// Conversions between window points and UI rectangles. Screen points are window pixels with the
// origin at the top-left (as PointerEvent carries them). For the screen-space overlay canvases
// of this engine the camera is ignored (it may be null). Each returns false, leaving `out`
// untouched, when the rectangle is not under a canvas or its scale is zero. Main thread only.
#pragma once

#include "platform/core/Math.h"

namespace ps {

class Camera;
class RectTransform;

// The point in the rectangle's local space: canvas units relative to its pivot, y up.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                        const Camera* camera, Vec2& out);
// The point in UI world space on the rectangle's plane (window pixels, bottom-left origin, z =
// 0): what RectTransform::SetPosition takes.
bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vec2 screenPoint,
                                        const Camera* camera, Vec3& out);

}  // namespace ps
