/*
 * Turns world positions into shapes on ImGui's background draw list. Both drawing functions follow
 * the same path: build a projector from the camera, project each item, test the point against the
 * device's screen size, then add triangles, circles or text and count the item. The test is used
 * in opposite ways: arrows are drawn for points outside the screen, popups for points inside it.
 * Nothing is kept from one frame to the next.
 */
#include "app/IndicatorRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <imgui.h>

#include "fighters/ArenaFeedback.h"
#include "platform/core/Device.h"
#include "platform/render/Camera.h"
#include "platform/render/OffscreenIndicator.h"
#include "platform/render/ScreenProjector.h"
#include "platform/scene/Engine.h"

namespace ps::app {

namespace {
ImU32 ToColor(const Color& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f),
                                                 std::clamp(c.b, 0.0f, 1.0f), std::clamp(c.a, 0.0f, 1.0f)));
}
}  // namespace

int DrawOffscreenIndicators(Engine& engine, const Camera* camera) {
    if (!camera) return 0;
    const float width = static_cast<float>(Device::ScreenWidth());
    const float height = static_cast<float>(Device::ScreenHeight());
    const ScreenProjector projector(*camera);
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    int drawn = 0;
    for (const OffscreenIndicator* marker : engine.lifecycle().Enabled<OffscreenIndicator>()) {
        const Vec3 screen = projector.WorldToScreenPoint(marker->object().position());
        if (IsScreenPointVisible(screen, width, height)) continue;
        const IndicatorPlacement place = PlaceIndicator(screen, width, height, marker->margin);
        // An infinite, NaN or negative size becomes 0, and the marker is then skipped without
        // being counted, so a bad size never reaches the vertices.
        const float size = std::isfinite(marker->size) ? std::max(0.0f, marker->size) : 0.0f;
        if (size <= 0.0f) continue;
        // A filled arrow head: tip on the edge, base `size` back toward the centre.
        const Vec2 back = place.tip - place.direction * size;
        // The direction turned by a quarter, scaled to half the width of the base. With a unit
        // direction and size 40 the head is 40 px long and 44 px wide.
        const Vec2 side = Vec2(-place.direction.y, place.direction.x) * (size * 0.55f);
        const ImU32 colour = ToColor(marker->color);
        list.AddTriangleFilled({place.tip.x, place.tip.y}, {back.x + side.x, back.y + side.y},
                               {back.x - side.x, back.y - side.y}, colour);
        // A dot trailing the arrow head: at size 40 its centre lies 14 px behind the base and its
        // radius is 8.8 px, which leaves a gap of 5.2 px.
        const Vec2 dot = back - place.direction * (size * 0.35f);
        list.AddCircleFilled({dot.x, dot.y}, size * 0.22f, colour, 16);
        ++drawn;
    }
    return drawn;
}

}  // namespace ps::app

namespace ps::app {

int DrawScorePopups(const ArenaFeedback& feedback, const Camera* camera, bool reducedMotion) {
    if (!camera || feedback.popups().empty()) return 0;
    const float width = static_cast<float>(Device::ScreenWidth());
    const float height = static_cast<float>(Device::ScreenHeight());
    const ScreenProjector projector(*camera);
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    ImFont* font = ImGui::GetFont();
    // Readable on a phone held either way: a fixed share of the shorter side.
    const float base = std::max(20.0f, std::min(width, height) * 0.075f);
    int drawn = 0;
    for (const ArenaFeedback::Popup& popup : feedback.popups()) {
        const ArenaFeedback::Look look = ArenaFeedback::LookOf(popup, reducedMotion);
        const Vec3 screen = projector.WorldToScreenPoint(look.at);
        // A popup that has faded out is skipped here, so it is missing from the returned count
        // too.
        if (!IsScreenPointVisible(screen, width, height) || look.alpha <= 0.0f) continue;
        // The sign is printed for gains as well: 5 gives "+5". The longest 32-bit int takes 11
        // characters and the terminator, so 16 are enough.
        char text[16];
        std::snprintf(text, sizeof text, "%+d", static_cast<int>(popup.value));
        // On a 540 x 960 screen the base is 540 * 0.075 = 40.5 px, and the same with the sides
        // swapped. The 20 px floor takes over when the shorter side is under about 267 px.
        const float size = base * look.scale;
        // The huge maximum width and the zero wrap width keep the text on one line; half its
        // extent is then subtracted so that the text is centred on the projected point.
        const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0.0f, text);
        const ImVec2 at(screen.x - extent.x * 0.5f, screen.y - extent.y * 0.5f);
        // A dark rim all round keeps white and pale colours readable on a pale floor.
        // It fades faster than the text, so a fading white popup does not turn grey.
        const ImU32 rim = ToColor(Color(0.05f, 0.05f, 0.1f, 0.6f * look.alpha * look.alpha));
        // The rim grows with the text, about 2.5 px at size 40.5, and stays at 1.5 px below size
        // 24 so that it doesn't vanish.
        const float o = std::max(1.5f, size / 16.0f);
        // Eight shifted copies, sides and corners, form the rim. They must be added before the
        // coloured text, because the draw list paints in order and would otherwise cover it.
        for (const ImVec2 d : {ImVec2(-o, 0), ImVec2(o, 0), ImVec2(0, -o), ImVec2(0, o), ImVec2(-o, -o),
                               ImVec2(o, -o), ImVec2(-o, o), ImVec2(o, o)})
            list.AddText(font, size, ImVec2(at.x + d.x, at.y + d.y), rim, text);
        // Works on a copy, since the popup is const here; multiplying keeps a colour that is
        // already translucent in proportion while it fades.
        Color colour = popup.color;
        colour.a *= look.alpha;
        // Bold as the UI draws it: twice, 1/28 of the size apart.
        list.AddText(font, size, at, ToColor(colour), text);
        list.AddText(font, size, ImVec2(at.x + size / 28.0f, at.y), ToColor(colour), text);
        ++drawn;
    }
    return drawn;
}

}  // namespace ps::app
