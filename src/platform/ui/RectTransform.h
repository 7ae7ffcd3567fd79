// RectTransform: the rectangle of a UI object, relative to its parent's rectangle: anchors
// (fractions 0..1 of the parent), a pivot (fraction of its own size), the pivot's offset from
// the anchor point (anchoredPosition) and the size beyond the anchors' span (sizeDelta), all in
// canvas units, y up. The SceneObject hierarchy gives the parent; sibling order is draw order.
// The object's localScale (x, y) scales the rectangle around its pivot. Rectangles are computed
// on demand from the current values, so they are never stale. Main thread only.
#pragma once

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"
#include "platform/ui/RectFrame.h"

namespace ps {

class Canvas;

class RectTransform : public Component {
public:
    static void Reflect(TypeBuilder<RectTransform>& t);

    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 anchoredPosition{0.0f};
    Vec2 sizeDelta{100.0f};

    enum class Axis { Horizontal, Vertical };

    // This rectangle's frame given its parent's.
    RectFrame ChildFrame(const RectFrame& parent) const;
    // The frame of this rectangle under its root canvas (a zero frame outside any canvas).
    RectFrame frame() const;
    // Local rectangle relative to the pivot, in its own units: {min, size}.
    Vec2 rectMin() const { return frame().min; }
    Vec2 rectSize() const { return frame().size; }
    // Rectangle in canvas units, origin at the canvas's bottom-left.
    UiRect canvasRect() const;
    // Rectangle in window pixels, origin at the top-left.
    UiRect pixelRect() const;
    // Pivot position in UI world space (window pixels, bottom-left origin, z = 0); setting it
    // moves anchoredPosition so the pivot lands there.
    Vec3 position() const;
    void SetPosition(const Vec3& world);
    // Sets the size along one axis keeping the anchors (sizeDelta absorbs the difference).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // The root canvas above (or on) this object, or null.
    Canvas* canvas() const;

    // Frame of any UI object: RectTransform frame, root canvas frame, or (for an object without
    // a RectTransform under a canvas) its parent's frame.
    static RectFrame FrameOf(const SceneObject& object);
};

}  // namespace ps
