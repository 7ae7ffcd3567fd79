// Label: a text widget drawn in its RectTransform's box: text (UTF-8), colour, font size in
// canvas units, alignment, bold, optional word wrap (otherwise only '\n' breaks lines). Text is
// measured with Ui::Measurer(). A raycast target only when raycastTarget is set (off by default,
// so text on a button never hides the button). Main thread only; tweens that target a label
// are killed when it is destroyed.
//
// The label keeps what it last built: its styled spans (built again when the text or the base
// style, colour included, changed) and its laid-out runs for drawing and for layouts that ask its
// height (laid out again when the spans, the box, the scale, the alignment, wrap or the text
// measurer changed). The keys are compared with the fields on every call, so a field written
// directly (scene data, a tween, game code) can never leave stale text behind, and a label that
// did not change costs a few compares and no allocation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"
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
        t.Field("fontSize", &Label::fontSize).AtLeast(0).AtMost(limits::kUiSize);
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

    // The text as styled spans: one span here, split by tags in RichLabel. Valid until the
    // next call after a change.
    const std::vector<StyledSpan>& Spans() const;
    // The text laid out in a box of window pixels at `scale` pixels per canvas unit. Valid until
    // the next call.
    const TextBlock& Layout(const UiRect& box, float scale) const;
    // Height of the laid-out text at `width` canvas units (for layouts that size to content).
    float PreferredHeight(float width) const;

protected:
    TextStyle BaseStyle() const { return {color, fontSize, bold}; }
    // Writes the styled spans of `text` into `out`, over what it holds.
    virtual void BuildSpans(std::vector<StyledSpan>& out) const;

private:
    struct SpanCache {
        std::string text;
        TextStyle base;
        std::vector<StyledSpan> spans;
        std::uint64_t version = 0;  // 0: never built
    };
    struct LayoutCache {
        std::uint64_t spans = 0, measurer = 0;  // versions laid out from (0: never)
        UiRect box;
        float scale = 0.0f;
        UiAlignment alignment = UiAlignment::UpperLeft;
        bool wrap = false;
        TextBlock block;
        bool Matches(const LayoutCache& key) const;
    };
    const TextBlock& LaidOut(LayoutCache& cache, const UiRect& box, float scale,
                             UiAlignment alignment) const;

    mutable SpanCache spans_;
    mutable LayoutCache layout_;  // for drawing
    mutable LayoutCache height_;  // for PreferredHeight
};

}  // namespace ps
