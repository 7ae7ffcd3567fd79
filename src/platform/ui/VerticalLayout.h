// VerticalLayout: stacks the active children of its object top to bottom in sibling order,
// inside its RectTransform less the padding, with spacing between them, the block placed by
// childAlignment. Each child is anchored to the top-left of the layout; with controlChildWidth
// its width fills the padded width, with controlChildHeight its height becomes its preferred
// height (a Label's text height, a nested layout's content height, else its current height).
// Applied by the UI systems every frame before hit-testing and drawing, and at once by
// LayoutRebuilder::ForceRebuild. Main thread only.
#pragma once

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiAlignment.h"

namespace ps {

struct UiPadding {
    float left = 0, right = 0, top = 0, bottom = 0;  // canvas units
    static void Reflect(FieldTable<UiPadding>& t);
};

class VerticalLayout : public Component {
public:
    static void Reflect(TypeBuilder<VerticalLayout>& t);

    UiPadding padding;
    float spacing = 0.0f;  // [canvas units]
    UiAlignment childAlignment = UiAlignment::UpperLeft;
    bool controlChildWidth = false;
    bool controlChildHeight = false;

    // Positions (and sizes, when controlled) the children now.
    void Apply();
    // Height the content needs: padding, children and spacing.
    float ContentHeight() const;
};

}  // namespace ps
