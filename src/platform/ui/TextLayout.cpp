#include "platform/ui/TextLayout.h"

#include <algorithm>

#include "platform/ui/EstimatingTextMeasurer.h"

namespace ps {

namespace {

struct Piece {
    std::string_view text;
    std::size_t span = 0;
    bool space = false;
    bool lineBreak = false;
};

struct Line {
    std::vector<UiTextRun> runs;
    std::vector<std::size_t> spans;  // span of each run, to merge neighbours
    float width = 0, height = 0;
};

// Cuts a span into words, spaces and wide glyphs (wrap on) or just at line breaks (wrap off).
void Cut(std::string_view text, std::size_t span, bool wrap, std::vector<Piece>& out) {
    enum class Kind { Word, Space, Wide, Break };
    std::size_t start = 0, i = 0;
    Kind current = Kind::Word;
    bool open = false;
    while (i < text.size()) {
        const std::size_t at = i;
        const char32_t c = NextCodePoint(text, i);
        const Kind kind = c == '\n'               ? Kind::Break
                          : !wrap                 ? Kind::Word
                          : c == ' ' || c == '\t' ? Kind::Space
                          : IsWideCodePoint(c)    ? Kind::Wide
                                                  : Kind::Word;
        if (open && (kind != current || kind == Kind::Wide || kind == Kind::Break)) {
            out.push_back({text.substr(start, at - start), span, current == Kind::Space, false});
            open = false;
        }
        if (kind == Kind::Break) {
            out.push_back({{}, span, false, true});
            continue;
        }
        if (!open) start = at, current = kind, open = true;
    }
    if (open) out.push_back({text.substr(start), span, current == Kind::Space, false});
}

}  // namespace

TextBlock LayoutText(const std::vector<StyledSpan>& spans, const UiRect& box, UiAlignment alignment,
                     bool wrap, float scale, const TextMeasurer& measurer) {
    std::vector<Piece> pieces;
    for (std::size_t s = 0; s < spans.size(); ++s) Cut(spans[s].text, s, wrap, pieces);

    std::vector<Line> lines(1);
    float lastSize = spans.empty() ? 0.0f : spans.back().style.size * scale;
    for (const Piece& piece : pieces) {
        const TextStyle& style = spans[piece.span].style;
        const float size = style.size * scale;
        lastSize = size;
        if (piece.lineBreak) {
            if (lines.back().height == 0)
                lines.back().height = measurer.Measure("", size, style.bold).y;
            lines.emplace_back();
            continue;
        }
        std::string text(piece.text);
        const Vec2 extent = measurer.Measure(text, size, style.bold);
        Line* line = &lines.back();
        if (wrap && !line->runs.empty() && line->width + extent.x > box.width) {
            if (piece.space) continue;  // a space at a wrap point is dropped
            lines.emplace_back();
            line = &lines.back();
        }
        if (wrap && piece.space && line->runs.empty() && lines.size() > 1) continue;
        line->height = std::max(line->height, extent.y);
        if (!line->runs.empty() && line->spans.back() == piece.span) {
            line->runs.back().text += text;
            line->runs.back().x += extent.x;  // x holds the run's width until placement
        } else {
            line->runs.push_back(
                {std::move(text), style.color, size, style.bold, extent.x, extent.y});
            line->spans.push_back(piece.span);
        }
        line->width += extent.x;
    }
    if (lines.back().runs.empty() && lines.back().height == 0 && lastSize > 0)
        lines.back().height = lines.size() > 1 ? measurer.Measure("", lastSize, false).y : 0.0f;

    TextBlock block;
    for (const Line& line : lines) {
        block.size.x = std::max(block.size.x, line.width);
        block.size.y += line.height;
    }
    float y = box.y + (box.height - block.size.y) * VerticalShare(alignment);
    for (Line& line : lines) {
        float x = box.x + (box.width - line.width) * HorizontalShare(alignment);
        for (UiTextRun& run : line.runs) {
            const float width = run.x, height = run.y;
            run.x = x;
            run.y = y + line.height - height;
            x += width;
            block.runs.push_back(std::move(run));
        }
        y += line.height;
    }
    return block;
}

}  // namespace ps
