/*
 * Resolves anchored rectangles into frames by climbing from an object to its root canvas, then
 * applying each parent's frame to its child on the way back down. The position, pixel and
 * canvas-unit queries start from that walk, and the setters run the same arithmetic backwards to
 * find the offset or size to store. No frame is kept, so each query pays for the climb again.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/ui/Canvas.h"

namespace ps {

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin);
    t.Field("anchorMax", &RectTransform::anchorMax);
    t.Field("pivot", &RectTransform::pivot);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition)
        .AtLeast(-limits::kUiSize)
        .AtMost(limits::kUiSize);
    t.Field("sizeDelta", &RectTransform::sizeDelta)
        .AtLeast(-limits::kUiSize)
        .AtMost(limits::kUiSize);
}

RectFrame RectTransform::ChildFrame(const RectFrame& parent) const {
    const Vec2 anchorLow = parent.min + anchorMin * parent.size;
    const Vec2 anchorHigh = parent.min + anchorMax * parent.size;
    RectFrame frame;
    // Under a parent 200 wide, anchors 0 and 1 with sizeDelta -20 give a width of 180; with equal
    // anchors the span is 0 and sizeDelta is the whole size.
    frame.size = (anchorHigh - anchorLow) + sizeDelta;
    frame.min = -pivot * frame.size;
    const Vec2 anchorPoint = anchorLow + (anchorHigh - anchorLow) * pivot;
    frame.origin = parent.ToWorld(anchorPoint + anchoredPosition);
    const Vec3& s = object().localScale();
    frame.scale = parent.scale * Vec2(s.x, s.y);
    frame.screenHeight = parent.screenHeight;
    return frame;
}

RectFrame RectTransform::FrameOf(const SceneObject& object) {
    if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && canvas->IsRoot())
        return canvas->RootFrame();
    // With no root canvas above, the chain starts from a default frame of zero size and scale 1.
    if (!object.parent()) return RectFrame{};
    const RectFrame parent = FrameOf(*object.parent());
    const RectTransform* rect = object.GetComponent<RectTransform>();
    return rect ? rect->ChildFrame(parent) : parent;
}

RectFrame RectTransform::frame() const {
    return FrameOf(object());
}

UiRect RectTransform::canvasRect() const {
    const Canvas* root = canvas();
    const RectFrame own = frame();
    if (!root) return {own.min.x, own.min.y, own.size.x, own.size.y};
    const RectFrame base = root->RootFrame();
    const Vec2 a = base.ToLocal(own.ToWorld(own.min)) - base.min;
    const Vec2 b = base.ToLocal(own.ToWorld(own.min + own.size)) - base.min;
    // A negative localScale can swap the two corners, so min and abs restore a lower-left origin
    // and a non-negative size.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

UiRect RectTransform::pixelRect() const {
    return frame().ToWindow();
}

Vec3 RectTransform::position() const {
    const Vec2 p = frame().origin;
    return {p.x, p.y, 0.0f};
}

void RectTransform::SetPosition(const Vec3& world) {
    if (!object().parent()) return;
    const RectFrame parent = FrameOf(*object().parent());
    // ToLocal divides by the parent's scale, so a collapsed parent leaves the position unchanged.
    if (parent.scale.x == 0.0f || parent.scale.y == 0.0f) return;
    const RectFrame current = ChildFrame(parent);
    // Both points are taken into the parent's units before subtracting: at parent scale 2, a move
    // of 10 world units adds 5.
    anchoredPosition += parent.ToLocal({world.x, world.y}) - parent.ToLocal(current.origin);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    if (!std::isfinite(size)) return;
    const int i = axis == Axis::Horizontal ? 0 : 1;
    const RectFrame parent = object().parent() ? FrameOf(*object().parent()) : RectFrame{};
    // A size of 150 with anchors 0 and 1 under a parent 200 wide stores -50.
    sizeDelta[i] = size - (anchorMax[i] - anchorMin[i]) * parent.size[i];
}

Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    // The climb goes on after a hit, so the topmost canvas replaces any nested one found before
    // it.
    for (const SceneObject* o = &object(); o; o = o->parent())
        if (Canvas* c = o->GetComponent<Canvas>()) found = c;
    return found;
}

}  // namespace ps
