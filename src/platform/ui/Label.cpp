#include "platform/ui/Label.h"

#include "platform/scene/Engine.h"
#include "platform/tween/TweenService.h"
#include "platform/ui/Ui.h"

namespace ps {

std::vector<StyledSpan> Label::Spans() const {
    return {{text, BaseStyle()}};
}

TextBlock Label::Layout(const UiRect& box, float scale) const {
    return LayoutText(Spans(), box, alignment, wrap, scale, Ui::Measurer());
}

float Label::PreferredHeight(float width) const {
    return LayoutText(Spans(), {0, 0, width, 0}, UiAlignment::UpperLeft, wrap, 1.0f, Ui::Measurer())
        .size.y;
}

}  // namespace ps
