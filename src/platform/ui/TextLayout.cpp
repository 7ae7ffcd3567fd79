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

// A line of the block: its runs are out.runs[firstRun, end of the next line's firstRun).
struct Line {
    std::size_t firstRun = 0;
    std::size_t lastSpan = 0;  // span of the line's last run, to merge neighbours
    float width = 0, height = 0;
};

// Storage that every layout on this thread reuses, so laying text out allocates only while
// these grow to the longest text seen.
struct Scratch {
    std::vector<Piece> pieces;
    std::vector<Line> lines;
    std::string piece;  // the piece being measured (the measurer takes a std::string)
};

Scratch& ThreadScratch() {
    thread_local Scratch scratch;
    return scratch;
}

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

void LayoutText(const std::vector<StyledSpan>& spans, const UiRect& box, UiAlignment alignment,
                bool wrap, float scale, const TextMeasurer& measurer, TextBlock& out) {
    Scratch& scratch = ThreadScratch();
    std::vector<Piece>& pieces = scratch.pieces;
    std::vector<Line>& lines = scratch.lines;
    pieces.clear();
    for (std::size_t s = 0; s < spans.size(); ++s) Cut(spans[s].text, s, wrap, pieces);

    // Runs are written over out.runs in place (their strings keep their storage); `used` counts
    // the ones in use, the rest are dropped at the end.
    std::size_t used = 0;
    const auto newRun = [&]() -> UiTextRun& {
        if (used == out.runs.size()) out.runs.emplace_back();
        return out.runs[used++];
    };

    lines.assign(1, Line{});
    float lastSize = spans.empty() ? 0.0f : spans.back().style.size * scale;
    for (const Piece& piece : pieces) {
        const TextStyle& style = spans[piece.span].style;
        const float size = style.size * scale;
        lastSize = size;
        if (piece.lineBreak) {
            if (lines.back().height == 0)
                lines.back().height = measurer.Measure({}, size, style.bold).y;
            lines.push_back({used});
            continue;
        }
        scratch.piece.assign(piece.text);
        const Vec2 extent = measurer.Measure(scratch.piece, size, style.bold);
        Line* line = &lines.back();
        const bool lineEmpty = line->firstRun == used;
        if (wrap && !lineEmpty && line->width + extent.x > box.width) {
            if (piece.space) continue;  // a space at a wrap point is dropped
            lines.push_back({used});
            line = &lines.back();
        }
        if (wrap && piece.space && line->firstRun == used && lines.size() > 1) continue;
        line->height = std::max(line->height, extent.y);
        if (line->firstRun != used && line->lastSpan == piece.span) {
            UiTextRun& run = out.runs[used - 1];
            run.text.append(piece.text);
            run.x += extent.x;  // x holds the run's width until placement
        } else {
            UiTextRun& run = newRun();
            run.text.assign(piece.text);
            run.color = style.color;
            run.size = size;
            run.bold = style.bold;
            run.x = extent.x;
            run.y = extent.y;
            line->lastSpan = piece.span;
        }
        line->width += extent.x;
    }
    if (lines.back().firstRun == used && lines.back().height == 0 && lastSize > 0)
        lines.back().height = lines.size() > 1 ? measurer.Measure({}, lastSize, false).y : 0.0f;
    out.runs.resize(used);

    out.size = Vec2(0.0f);
    for (const Line& line : lines) {
        out.size.x = std::max(out.size.x, line.width);
        out.size.y += line.height;
    }
    float y = box.y + (box.height - out.size.y) * VerticalShare(alignment);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        const std::size_t end = l + 1 < lines.size() ? lines[l + 1].firstRun : used;
        float x = box.x + (box.width - line.width) * HorizontalShare(alignment);
        for (std::size_t r = line.firstRun; r < end; ++r) {
            UiTextRun& run = out.runs[r];
            const float width = run.x, height = run.y;
            run.x = x;
            run.y = y + line.height - height;
            x += width;
        }
        y += line.height;
    }
}

TextBlock LayoutText(const std::vector<StyledSpan>& spans, const UiRect& box, UiAlignment alignment,
                     bool wrap, float scale, const TextMeasurer& measurer) {
    TextBlock block;
    LayoutText(spans, box, alignment, wrap, scale, measurer, block);
    return block;
}

}  // namespace ps
