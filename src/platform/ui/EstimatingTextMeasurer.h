// EstimatingTextMeasurer: the headless text measurer. It counts UTF-8 code points and gives each
// 0.55 x size of width (CJK and full-width glyphs 1.0 x size; bold 5% wider); the height of a
// line is the size. Stateless; usable from any thread.
#pragma once

#include <string_view>

#include "platform/ui/UiDrawData.h"

namespace ps {

class EstimatingTextMeasurer : public TextMeasurer {
public:
    Vec2 Measure(const std::string& text, float size, bool bold) const override;
};

// Decodes the UTF-8 code point starting at text[i] and advances i (a bad byte counts as one
// code point, U+FFFD).
char32_t NextCodePoint(std::string_view text, std::size_t& i);
// Ideographs, kana, Hangul and full-width forms: glyphs one em wide, breakable anywhere.
bool IsWideCodePoint(char32_t c);

}  // namespace ps
