/*
 * Stacks a UI object's children into a column and measures how tall that column is. Apply and
 * ContentHeight both go through ForEachChild, so the height that is measured and the height that
 * is placed follow the same filter and sizing rules. Apply needs the total before it can align the
 * first child, hence its two walks. Nested layouts are measured by recursion, from PreferredHeight
 * back into ContentHeight.
 */
#include "platform/ui/VerticalLayout.h"

#include <cmath>

#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace ps {

namespace {

// The child's size inside a parent of `parentSize`, from its anchors and sizeDelta.
Vec2 CurrentSize(const RectTransform& rect, Vec2 parentSize) {
    // Stretched anchors take a share of the parent: anchors 0 to 1 in a parent 200 wide with
    // sizeDelta -20 give 180. Equal anchors leave sizeDelta as the whole size.
    return (rect.anchorMax - rect.anchorMin) * parentSize + rect.sizeDelta;
}

// An enabled layout wins over a label on the same object, and disabled ones fall through to the
// current height. A nested layout measures from its own rect, so `size` matters only to the label
// and the fallback.
float PreferredHeight(const SceneObject& object, Vec2 size) {
    if (const auto* layout = object.GetComponent<VerticalLayout>(); layout && layout->enabled())
        return layout->ContentHeight();
    if (const auto* label = object.GetComponent<Label>(); label && label->enabled())
        return label->PreferredHeight(size.x);
    return size.y;
}

// Calls each(rect, size) for every child the layout places, in sibling order, with the size the
// layout gives it. Walked twice by Apply (the total first), so nothing is collected.
template <typename Each>
void ForEachChild(const SceneObject& object, Vec2 size, const VerticalLayout& layout, Each each) {
    const float width = size.x - layout.padding.left - layout.padding.right;
    for (SceneObject* child : object.children()) {
        if (!child->activeSelf() || child->IsDestroyed()) continue;
        auto* rect = child->GetComponent<RectTransform>();
        if (!rect) continue;
        Vec2 childSize = CurrentSize(*rect, size);
        // The width is settled before the height, because a label's preferred height is asked for
        // at that width.
        if (layout.controlChildWidth) childSize.x = width;
        if (layout.controlChildHeight) childSize.y = PreferredHeight(*child, childSize);
        each(*rect, childSize);
    }
}

// A NaN or infinite spacing counts as 0; otherwise it would spread through the running y to the
// children's positions.
float Sanitised(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

}  // namespace

void UiPadding::Reflect(FieldTable<UiPadding>& t) {
    t.Field("left", &UiPadding::left).AtLeast(-limits::kUiSize).AtMost(limits::kUiSize);
    t.Field("right", &UiPadding::right).AtLeast(-limits::kUiSize).AtMost(limits::kUiSize);
    t.Field("top", &UiPadding::top).AtLeast(-limits::kUiSize).AtMost(limits::kUiSize);
    t.Field("bottom", &UiPadding::bottom).AtLeast(-limits::kUiSize).AtMost(limits::kUiSize);
}

void VerticalLayout::Reflect(TypeBuilder<VerticalLayout>& t) {
    t.Field("padding", &VerticalLayout::padding);
    t.Field("spacing", &VerticalLayout::spacing).AtLeast(-limits::kUiSize).AtMost(limits::kUiSize);
    t.Field("childAlignment", &VerticalLayout::childAlignment);
    t.Field("controlChildWidth", &VerticalLayout::controlChildWidth);
    t.Field("controlChildHeight", &VerticalLayout::controlChildHeight);
}

float VerticalLayout::ContentHeight() const {
    const auto* own = GetComponent<RectTransform>();
    const Vec2 size = own ? own->rectSize() : Vec2(0.0f);
    float height = padding.top + padding.bottom;
    std::size_t count = 0;
    ForEachChild(object(), size, *this, [&](RectTransform&, Vec2 s) { height += s.y, ++count; });
    // Gaps lie only between children, so an empty layout adds none. Three children of 20 with
    // spacing 5 and padding 10 above and below need 20 + 60 + 10 = 90.
    if (count > 0) height += Sanitised(spacing) * static_cast<float>(count - 1);
    return height;
}

void VerticalLayout::Apply() {
    auto* own = GetComponent<RectTransform>();
    if (!own) return;
    const Vec2 size = own->rectSize();
    const float gap = Sanitised(spacing);
    float total = 0;
    std::size_t count = 0;
    ForEachChild(object(), size, *this, [&](RectTransform&, Vec2 s) { total += s.y, ++count; });
    if (count > 0) total += gap * static_cast<float>(count - 1);
    const float innerWidth = size.x - padding.left - padding.right;
    const float innerHeight = size.y - padding.top - padding.bottom;
    // y is measured downward from the top edge. With 100 inside the padding, a total of 60 and a
    // share of 0.5, the block starts 20 below the top padding. Content taller than the space makes
    // the difference negative, so a share above 0 starts it higher than the padding.
    float y = padding.top + (innerHeight - total) * VerticalShare(childAlignment);
    ForEachChild(object(), size, *this, [&](RectTransform& r, Vec2 s) {
        const float x = padding.left + (innerWidth - s.x) * HorizontalShare(childAlignment);
        // With both anchors on one point, sizeDelta is the full size, so the next Apply reads back
        // the size written here.
        r.anchorMin = r.anchorMax = Vec2(0.0f, 1.0f);
        r.sizeDelta = s;
        // Converts the child's top-left corner to its pivot position, with y pointing up. For x
        // 10, y 20, size 40 by 10 and a centred pivot, this gives (30, -25).
        r.anchoredPosition = {x + r.pivot.x * s.x, -y - (1.0f - r.pivot.y) * s.y};
        y += s.y + gap;
    });
}

}  // namespace ps
