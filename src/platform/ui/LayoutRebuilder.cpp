/*
 * Walks scene subtrees depth first and applies the enabled VerticalLayouts it meets, starting from
 * one rectangle or from the root canvases in draw order.
 */
#include "platform/ui/LayoutRebuilder.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/VerticalLayout.h"

namespace ps {

void LayoutRebuilder::RebuildTree(SceneObject& root) {
    // An inactive object ends the walk here, so nothing below it is laid out either.
    if (!root.activeInHierarchy()) return;
    for (const auto& component : root.components())
        if (auto* layout = dynamic_cast<VerticalLayout*>(component.get());
            layout && layout->IsActiveAndEnabled())
            layout->Apply();
    for (SceneObject* child : root.children()) RebuildTree(*child);
}

void LayoutRebuilder::ForceRebuild(RectTransform& rect) {
    RebuildTree(rect.object());
}

void LayoutRebuilder::RebuildAll(Engine&) {
    Canvas::ForEachRootInDrawOrder([](Canvas& canvas) { RebuildTree(canvas.object()); });
}

}  // namespace ps
