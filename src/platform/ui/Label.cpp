/*
 * Turns a label's text into laid-out runs in two cached stages, styled spans first and then a text
 * block. Each rebuild of the spans raises a version number, and that number is part of the layout
 * key, so a changed text or style reaches both layout caches without an explicit invalidation.
 */
#include "platform/ui/Label.h"

#include "platform/scene/Engine.h"
#include "platform/tween/TweenService.h"
#include "platform/ui/Ui.h"

namespace ps {

void Label::BuildSpans(std::vector<StyledSpan>& out) const {
    out.resize(1);
    out[0].text.assign(text);
    out[0].style = BaseStyle();
}

const std::vector<StyledSpan>& Label::Spans() const {
    SpanCache& c = spans_;
    const TextStyle base = BaseStyle();
    // Version 0 forces the first build, even for an empty text that already equals the cached one.
    if (c.version == 0 || c.text != text || !(c.base == base)) {
        BuildSpans(c.spans);
        c.text.assign(text);
        c.base = base;
        ++c.version;
    }
    return c.spans;
}

bool Label::LayoutCache::Matches(const LayoutCache& key) const {
    return spans == key.spans && measurer == key.measurer && box.x == key.box.x &&
           box.y == key.box.y && box.width == key.box.width && box.height == key.box.height &&
           scale == key.scale && alignment == key.alignment && wrap == key.wrap;
}

const TextBlock& Label::LaidOut(LayoutCache& cache, const UiRect& box, float scale,
                                UiAlignment align) const {
    // Must run before the key is filled, because it may raise spans_.version; a version read
    // earlier could match a block laid out from old spans.
    const std::vector<StyledSpan>& spans = Spans();
    LayoutCache key;
    key.spans = spans_.version;
    key.measurer = Ui::MeasurerVersion();
    key.box = box;
    key.scale = scale;
    key.alignment = align;
    key.wrap = wrap;
    if (!cache.Matches(key)) {
        LayoutText(spans, box, align, wrap, scale, Ui::Measurer(), cache.block);
        cache.spans = key.spans;
        cache.measurer = key.measurer;
        cache.box = box;
        cache.scale = scale;
        cache.alignment = align;
        cache.wrap = wrap;
    }
    return cache.block;
}

const TextBlock& Label::Layout(const UiRect& box, float scale) const {
    return LaidOut(layout_, box, scale, alignment);
}

float Label::PreferredHeight(float width) const {
    // Scale 1 keeps the result in canvas units, and the separate cache stops height queries from
    // evicting the block used for drawing.
    return LaidOut(height_, {0, 0, width, 0}, 1.0f, UiAlignment::UpperLeft).size.y;
}

}  // namespace ps
