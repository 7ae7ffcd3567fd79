/*
 * Estimates text width without a font by decoding UTF-8 one code point at a time and summing
 * narrow and wide advances.
 */
#include "platform/ui/EstimatingTextMeasurer.h"

namespace ps {

char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int extra = lead < 0x80           ? 0
                : (lead >> 5) == 0x6  ? 1
                : (lead >> 4) == 0xE  ? 2
                : (lead >> 3) == 0x1E ? 3
                                      : -1;
    // For a bad lead byte or a sequence cut off by the end of the text, only one byte is consumed,
    // so decoding resumes at the next. The added 1 exempts ASCII from the length test.
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return extra == 0 ? lead : 0xFFFD;
    }
    // Keeps the lead's payload bits: for E2 82 AC, c starts as 2, becomes 0x82, then 0x20AC, and i
    // moves by 3.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return c;
}

bool IsWideCodePoint(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) ||
           (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

Vec2 EstimatingTextMeasurer::Measure(const std::string& text, float size, bool bold) const {
    float ems = 0.0f;
    for (std::size_t i = 0; i < text.size();)
        ems += IsWideCodePoint(NextCodePoint(text, i)) ? 1.0f : 0.55f;
    // Two narrow letters at size 20 measure 22 wide, or 23.1 in bold; empty text is 0 wide but
    // still size high.
    return {ems * size * (bold ? 1.05f : 1.0f), size};
}

}  // namespace ps
