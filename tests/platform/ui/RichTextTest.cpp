/*
 * Checks the way from marked-up text to placed runs: the parser cuts the text into styled spans, a
 * measurer gives their widths, and the layout turns spans, box, alignment and scale into runs with
 * pixel positions. The parser cases compare a compact printed form of the spans, while the layout
 * cases use hand-computed widths from the estimating measurer, so its factors are built into the
 * expected numbers.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/ui/EstimatingTextMeasurer.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextLayout.h"

using namespace ps;

namespace {

// Prints each span as its text plus the parts of its style that differ from size 10, white and not
// bold. These defaults must match the base style the parser test passes in, or plain text would
// print with extra marks. Alpha is not printed.
std::string Describe(const std::vector<StyledSpan>& spans) {
    std::string out;
    for (const auto& s : spans) {
        out += fmt::format("[{}", s.text);
        if (s.style.bold) out += "|b";
        if (s.style.size != 10) out += fmt::format("|{}", static_cast<int>(s.style.size));
        if (s.style.color != Color(1)) {
            // Room for six hex digits and the closing zero, which holds for colour components from
            // 0 to 1.
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02x%02x%02x", int(s.style.color.r * 255 + .5f),
                          int(s.style.color.g * 255 + .5f), int(s.style.color.b * 255 + .5f));
            out += std::string("|#") + hex;
        }
        out += "]";
    }
    return out;
}

TEST(RichTextTest, TagsSplitTextIntoStyledSpans) {
    struct Case {
        const char* text;
        const char* spans;
    };
    // A tag that does not work out stays in the text and does not split the span around it. In the
    // crossed case the bold pair closes first, so the size tag inside it is left without a partner
    // and both of its halves show as text.
    const Case cases[] = {
        {"plain", "[plain]"},
        {"a <b>bold</b> c", "[a ][bold|b][ c]"},
        {"<color=#ff0000>red</color>", "[red|#ff0000]"},
        {"<color=green>ok</color>!", "[ok|#008000][!]"},
        {"<color=\"#00ff00cc\">q</color>", "[q|#00ff00]"},
        {"<size=20>big <b>and bold</b></size>", "[big |20][and bold|b|20]"},
        {"<b><color=blue>x</color>y</b>", "[x|b|#0000ff][y|b]"},
        // Malformed or unknown: shown as written.
        {"<i>it</i>", "[<i>it</i>]"},
        {"a < b > c", "[a < b > c]"},
        {"<b>never closed", "[<b>never closed]"},
        {"stray</b> close", "[stray</b> close]"},
        {"<color=nope>x</color>", "[<color=nope>x</color>]"},
        {"<size=-3>x</size>", "[<size=-3>x</size>]"},
        {"<size=12abc>x</size>", "[<size=12abc>x</size>]"},
        {"<b><size=20>x</b></size>", "[<size=20>x|b][</size>]"},
        {"<b", "[<b]"},
        {"<<b>x</b>>", "[<][x|b][>]"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Describe(ParseRichText(c.text, {Color(1), 10, false})), c.spans);
    }
}

TEST(TextLayoutTest, EstimateCountsCodePointsWithWideGlyphsOneEm) {
    const EstimatingTextMeasurer m;
    // A narrow code point counts 0.55 em, so four at size 20 give 44. The height is the font size
    // itself.
    EXPECT_FLOAT_EQ(m.Measure("abcd", 20, false).x, 4 * 0.55f * 20);
    EXPECT_FLOAT_EQ(m.Measure("Привет", 10, false).x, 6 * 0.55f * 10);  // 2 bytes each
    EXPECT_FLOAT_EQ(m.Measure("中文", 10, false).x, 20);
    EXPECT_FLOAT_EQ(m.Measure("\xff\xfe", 10, false).x, 2 * 5.5f);  // bad bytes count once each
    EXPECT_FLOAT_EQ(m.Measure("x", 10, false).y, 10);
}

TEST(TextLayoutTest, RunsArePlacedByAlignmentAndWrap) {
    const EstimatingTextMeasurer m;
    const std::vector<StyledSpan> spans = {{"ab ", {Color(1), 10, false}},
                                           {"cd", {Color(1, 0, 0, 1), 20, true}}};
    // Centred in a 100x100 box at (0,0): widths 16.5 + 23.1, heights 20.
    TextBlock block =
        LayoutText(spans, {0, 0, 100, 100}, UiAlignment::MiddleCenter, false, 1.0f, m);
    ASSERT_EQ(block.runs.size(), 2u);
    // Bold widens a glyph by 1.05, so the line is 16.5 + 23.1 = 39.6 wide and starts at 30.2.
    const float width = 3 * 5.5f + 2 * 11 * 1.05f;
    EXPECT_NEAR(block.runs[0].x, (100 - width) / 2, 1e-3f);
    EXPECT_NEAR(block.runs[1].x, (100 - width) / 2 + 16.5f, 1e-3f);
    EXPECT_NEAR(block.runs[0].y, 40 + 10, 1e-3f);  // smaller run sits on the line's bottom
    EXPECT_NEAR(block.runs[1].y, 40, 1e-3f);

    // Scaled by 2 and wrapped in 40 px: "ab" / "cd" on two lines, the space dropped.
    block = LayoutText(spans, {10, 10, 40, 200}, UiAlignment::UpperRight, true, 2.0f, m);
    ASSERT_EQ(block.runs.size(), 2u);
    EXPECT_EQ(block.runs[0].text, "ab ");
    EXPECT_EQ(block.runs[1].text, "cd");
    EXPECT_FLOAT_EQ(block.runs[1].size, 40);
    // "cd" is 46.2 wide at scale 2, more than the 40 px box. Right alignment still holds its right
    // edge at 50, so it sticks out on the left and starts at 3.8.
    EXPECT_NEAR(block.runs[1].x, 50 - 2 * 22 * 1.05f, 1e-3f);
    EXPECT_NEAR(block.runs[1].y, 10 + 20, 1e-3f);

    // Wide glyphs break anywhere.
    block = LayoutText({{"中文字", {Color(1), 10, false}}}, {0, 0, 25, 100}, UiAlignment::UpperLeft,
                       true, 1.0f, m);
    // Three glyphs of 10 need 30 px and only 25 are there: two go on the first line and one on the
    // second, giving two lines of 10.
    EXPECT_EQ(block.runs.size(), 2u);
    EXPECT_FLOAT_EQ(block.size.y, 20);
}

}  // namespace
