/*
 * Draws the game's UI commands through ImGui's background draw list, which puts them behind
 * ImGui's own windows, with later commands over earlier ones. Draw sets each command's clip and
 * handles rectangles and text itself, while DrawImage handles sprites and their partial fills.
 * Text is measured and drawn with the same bold offset, so layout and picture agree. Draw has to
 * run inside an ImGui frame.
 */
#include "app/UiRenderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <imgui.h>

#include "platform/core/Log.h"

namespace ps::app {

namespace {
ImU32 ToColor(const Color& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f),
                                                 std::clamp(c.b, 0.0f, 1.0f), std::clamp(c.a, 0.0f, 1.0f)));
}
// Refuses empty, negative and non-finite rectangles; Draw applies it to clips as well as to
// shapes.
bool Drawable(const UiRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) &&
           r.width > 0.0f && r.height > 0.0f;
}
}  // namespace

// Measures on one line, without wrapping. Bold text is widened once by the offset of its second
// copy, and the height is at least `size`. The negated comparison also catches a NaN size.
Vec2 ImGuiTextMeasurer::Measure(const std::string& text, float size, bool bold) const {
    if (!font_ || !(size > 0.0f)) return Vec2(0.0f);
    const ImVec2 s = font_->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
    return {s.x + (bold ? size * UiRenderer::kBoldOffset : 0.0f), std::max(s.y, size)};
}

void UiRenderer::DrawImage(ImDrawList& list, const UiDrawCommand& c) {
    // insert reports true only for a new name, so each missing sprite is logged once and not every
    // frame.
    if (!c.sprite.empty() && missingSprites_.insert(c.sprite).second)
        log::Warn("ui: sprite '{}' has no texture yet; drawn as its tint colour", c.sprite);
    // A fill amount that is not finite counts as full.
    const float fill = std::isfinite(c.fillAmount) ? std::clamp(c.fillAmount, 0.0f, 1.0f) : 1.0f;
    if (fill <= 0.0f) return;
    const UiRect& r = c.rect;
    const ImU32 colour = ToColor(c.color);
    switch (c.fillMethod) {
        case UiFillMethod::Horizontal:  // fills from the left
            list.AddRectFilled({r.x, r.y}, {r.x + r.width * fill, r.y + r.height}, colour, c.cornerRadius);
            break;
        case UiFillMethod::Vertical:  // fills from the bottom
            // The top edge moves down as the fill shrinks: at 0.25 a rect 100 high starts 75 below
            // its top.
            list.AddRectFilled({r.x, r.y + r.height * (1.0f - fill)}, {r.x + r.width, r.y + r.height}, colour,
                               c.cornerRadius);
            break;
        case UiFillMethod::Radial360: {  // clockwise from the top, clipped to the rect
            // A full circle is drawn as a plain rect, which keeps the rounded corners that the
            // triangle fan lacks.
            if (fill >= 1.0f) {
                list.AddRectFilled({r.x, r.y}, {r.x + r.width, r.y + r.height}, colour, c.cornerRadius);
                break;
            }
            const ImVec2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
            // Half the diagonal is the distance from centre to corner: 50 for a 60 by 80 rect. The
            // clip trims what sticks out beyond the sides.
            const float radius = std::hypot(r.width, r.height) * 0.5f;
            // 64 triangles make a full turn: a fill of 0.5 takes 32, and 0.01 is raised to 3.
            const int steps = std::max(3, static_cast<int>(64 * fill));
            list.PushClipRect({r.x, r.y}, {r.x + r.width, r.y + r.height}, true);
            constexpr float kPi = 3.14159265f;
            // With y pointing down, -pi/2 is the top and growing angles turn clockwise, so a fill
            // of 0.25 ends pointing right.
            const float start = -kPi * 0.5f, sweep = 2.0f * kPi * fill;
            for (int i = 0; i < steps; ++i) {
                const float a0 = start + sweep * i / steps, a1 = start + sweep * (i + 1) / steps;
                list.AddTriangleFilled(centre, {centre.x + std::cos(a0) * radius, centre.y + std::sin(a0) * radius},
                                       {centre.x + std::cos(a1) * radius, centre.y + std::sin(a1) * radius}, colour);
            }
            list.PopClipRect();
            break;
        }
    }
}

void UiRenderer::Draw(const UiDrawData& data) {
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    for (const UiDrawCommand& c : data.commands) {
        const UiRect& clip = c.clip;
        // A clip that is empty or not finite means no clipping, not that the command is hidden.
        const bool clipped = Drawable(clip);
        if (clipped) list.PushClipRect({clip.x, clip.y}, {clip.x + clip.width, clip.y + clip.height}, true);
        switch (c.kind) {
            case UiDrawCommand::Kind::Rect:
                if (Drawable(c.rect))
                    list.AddRectFilled({c.rect.x, c.rect.y}, {c.rect.x + c.rect.width, c.rect.y + c.rect.height},
                                       ToColor(c.color), std::max(0.0f, c.cornerRadius));
                break;
            case UiDrawCommand::Kind::Image:
                if (Drawable(c.rect)) DrawImage(list, c);
                break;
            case UiDrawCommand::Kind::Text:
                for (const UiTextRun& run : c.runs) {
                    if (run.text.empty() || !(run.size > 0.0f) || !std::isfinite(run.x) || !std::isfinite(run.y))
                        continue;
                    const char* begin = run.text.data();
                    const char* end = begin + run.text.size();
                    const ImU32 colour = ToColor(run.color);
                    list.AddText(font_, run.size, {run.x, run.y}, colour, begin, end);
                    // Bold is the same text drawn again, shifted right by a share of its size;
                    // Measure adds the same amount.
                    if (run.bold)
                        list.AddText(font_, run.size, {run.x + run.size * kBoldOffset, run.y}, colour, begin, end);
                }
                break;
        }
        if (clipped) list.PopClipRect();
    }
}

}  // namespace ps::app
