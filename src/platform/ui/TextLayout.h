// Text layout: places styled spans in a box, line by line (breaking at '\n', and with wrap on,
// before a word or wide glyph that would overflow), aligning each line and the block as asked.
// Sizes are scaled by `scale` (window pixels per canvas unit) and measured with the given
// measurer at that pixel size. The form that takes `out` writes over its runs in place, so
// laying the same label out again allocates nothing once its storage has grown. Pure functions;
// any thread the measurer allows.
#pragma once

#include <vector>

#include "platform/ui/RichText.h"
#include "platform/ui/UiAlignment.h"
#include "platform/ui/UiDrawData.h"

namespace ps {

struct TextBlock {
    std::vector<UiTextRun> runs;  // positioned, top-left of each run
    Vec2 size{0.0f};              // extent of the laid-out lines
};

TextBlock LayoutText(const std::vector<StyledSpan>& spans, const UiRect& box, UiAlignment alignment,
                     bool wrap, float scale, const TextMeasurer& measurer);
void LayoutText(const std::vector<StyledSpan>& spans, const UiRect& box, UiAlignment alignment,
                bool wrap, float scale, const TextMeasurer& measurer, TextBlock& out);

}  // namespace ps
