/*
 * Finds the UI object under a point by listing the raycast targets in draw order and searching
 * that list from the end. The list is rebuilt on every call, so it follows the current hierarchy
 * and rectangles.
 */
#include "platform/ui/UiRaycaster.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiGroup.h"

namespace ps {

namespace {

bool IsRaycastTarget(const SceneObject& object) {
    for (const auto& component : object.components()) {
        const Component* c = component.get();
        if (!c->enabled() || c->IsDestroyed()) continue;
        if (const auto* image = dynamic_cast<const Image*>(c); image && image->raycastTarget)
            return true;
        if (const auto* label = dynamic_cast<const Label*>(c); label && label->raycastTarget)
            return true;
    }
    return false;
}

// Looks only at the object's own groups. Ancestors need no check, because the walk never goes
// below an object that blocks.
bool BlocksInput(const SceneObject& object) {
    for (const auto& component : object.components())
        if (const auto* group = dynamic_cast<const UiGroup*>(component.get());
            group && !group->IsDestroyed() && group->enabled() && !group->catchesInput)
            return true;
    return false;
}

}  // namespace

void UiRaycaster::Collect(SceneObject& object, const RectFrame& parent) {
    if (!object.activeInHierarchy() || object.IsDestroyed() || BlocksInput(object)) return;
    const RectTransform* rect = object.GetComponent<RectTransform>();
    // An object without a RectTransform takes its parent's frame, so its children are still placed
    // correctly.
    const RectFrame frame = rect ? rect->ChildFrame(parent) : parent;
    // Added before its children, which puts them later in the list and therefore on top.
    if (IsRaycastTarget(object)) targets_.push_back({&object, frame.ToWindow()});
    for (SceneObject* child : object.children()) Collect(*child, frame);
}

SceneObject* UiRaycaster::Raycast(Vec2 window) {
    targets_.clear();
    Canvas::ForEachRootInDrawOrder([&](Canvas& canvas) {
        SceneObject& root = canvas.object();
        // Roots are handled here and not by Collect, because their frame comes from the canvas
        // instead of a parent.
        if (BlocksInput(root)) return;
        const RectFrame frame = canvas.RootFrame();
        if (IsRaycastTarget(root)) targets_.push_back({&root, frame.ToWindow()});
        for (SceneObject* child : root.children()) Collect(*child, frame);
    });
    for (auto it = targets_.rbegin(); it != targets_.rend(); ++it)
        if (it->rect.Contains(window.x, window.y)) return it->object;
    return nullptr;
}

}  // namespace ps
