#include "platform/ui/VerticalLayout.h"

#include <cmath>

#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace ps {

namespace {

struct Child {
    RectTransform* rect;
    Vec2 size;
};

// The child's size inside a parent of `parentSize`, from its anchors and sizeDelta.
Vec2 CurrentSize(const RectTransform& rect, Vec2 parentSize) {
    return (rect.anchorMax - rect.anchorMin) * parentSize + rect.sizeDelta;
}

float PreferredHeight(const SceneObject& object, Vec2 size) {
    if (const auto* layout = object.GetComponent<VerticalLayout>(); layout && layout->enabled())
        return layout->ContentHeight();
    if (const auto* label = object.GetComponent<Label>(); label && label->enabled())
        return label->PreferredHeight(size.x);
    return size.y;
}

std::vector<Child> Children(const SceneObject& object, Vec2 size, const VerticalLayout& layout) {
    std::vector<Child> children;
    const float width = size.x - layout.padding.left - layout.padding.right;
    for (SceneObject* child : object.children()) {
        if (!child->activeSelf() || child->IsDestroyed()) continue;
        auto* rect = child->GetComponent<RectTransform>();
        if (!rect) continue;
        Vec2 childSize = CurrentSize(*rect, size);
        if (layout.controlChildWidth) childSize.x = width;
        if (layout.controlChildHeight) childSize.y = PreferredHeight(*child, childSize);
        children.push_back({rect, childSize});
    }
    return children;
}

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
    const auto children = Children(object(), size, *this);
    for (const Child& c : children) height += c.size.y;
    if (!children.empty()) height += Sanitised(spacing) * static_cast<float>(children.size() - 1);
    return height;
}

void VerticalLayout::Apply() {
    auto* own = GetComponent<RectTransform>();
    if (!own) return;
    const Vec2 size = own->rectSize();
    const auto children = Children(object(), size, *this);
    const float gap = Sanitised(spacing);
    float total = 0;
    for (const Child& c : children) total += c.size.y;
    if (!children.empty()) total += gap * static_cast<float>(children.size() - 1);
    const float innerWidth = size.x - padding.left - padding.right;
    const float innerHeight = size.y - padding.top - padding.bottom;
    float y = padding.top + (innerHeight - total) * VerticalShare(childAlignment);
    for (const Child& c : children) {
        RectTransform& r = *c.rect;
        const float x = padding.left + (innerWidth - c.size.x) * HorizontalShare(childAlignment);
        r.anchorMin = r.anchorMax = Vec2(0.0f, 1.0f);
        r.sizeDelta = c.size;
        r.anchoredPosition = {x + r.pivot.x * c.size.x, -y - (1.0f - r.pivot.y) * c.size.y};
        y += c.size.y + gap;
    }
}

}  // namespace ps
