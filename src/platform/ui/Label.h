// Label: a text widget drawn in its RectTransform's box: text (UTF-8), colour, font size in
// canvas units, alignment, bold, optional word wrap (otherwise only '\n' breaks lines). Text is
// measured with Ui::Measurer(). A raycast target only when raycastTarget is set (off by default,
// so text on a button never hides the button). Main thread only; tweens that target a label
// are killed when it is destroyed.
#pragma once

#include <string>
#include <vector>

#include "platform/registry/TypeRegistry.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UiAlignment.h"

namespace ps {

class Label : public Component {
public:
    static void Reflect(TypeBuilder<Label>& t) { ReflectFields(t); }
    // Shared with RichLabel: base member pointers convert to the derived type.
    template <typename T>
    static void ReflectFields(FieldTable<T>& t) {
        t.Field("text", &Label::text);
        t.Field("color", &Label::color);
        t.Field("fontSize", &Label::fontSize).AtLeast(0);
        t.Field("alignment", &Label::alignment);
        t.Field("bold", &Label::bold);
        t.Field("wrap", &Label::wrap);
        t.Field("raycastTarget", &Label::raycastTarget);
    }

    std::string text;
    Color color{1.0f};
    float fontSize = 36.0f;  // [canvas units] >= 0
    UiAlignment alignment = UiAlignment::UpperLeft;
    bool bold = false;
    bool wrap = false;
    bool raycastTarget = false;

    // The text as styled spans: one span here, split by tags in RichLabel.
    virtual std::vector<StyledSpan> Spans() const;
    // Lays the text out in a box of window pixels at `scale` pixels per canvas unit.
    TextBlock Layout(const UiRect& box, float scale) const;
    // Height of the laid-out text at `width` canvas units (for layouts that size to content).
    float PreferredHeight(float width) const;

protected:
    TextStyle BaseStyle() const { return {color, fontSize, bold}; }
};

}  // namespace ps
