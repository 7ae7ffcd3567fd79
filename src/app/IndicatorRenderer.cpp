/*
 * Turns each off-screen marker into an arrow in ImGui's background draw list. An object's world
 * position is projected to the screen, skipped if visible there, and otherwise handed to
 * PlaceIndicator, whose tip and direction shape a triangle with a dot behind it.
 */
#include "app/IndicatorRenderer.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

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
    for (const OffscreenIndicator* marker : engine.FindAll<OffscreenIndicator>()) {
        if (!marker->IsActiveAndEnabled()) continue;
        const Vec3 screen = projector.WorldToScreenPoint(marker->object().position());
        if (IsScreenPointVisible(screen, width, height)) continue;
        const IndicatorPlacement place = PlaceIndicator(screen, width, height, marker->margin);
        // A NaN or infinite size becomes 0 and a negative one is raised to 0, so the next check
        // drops them all before they reach the draw list.
        const float size = std::isfinite(marker->size) ? std::max(0.0f, marker->size) : 0.0f;
        if (size <= 0.0f) continue;
        // A filled arrow head: tip on the edge, base `size` back toward the centre.
        const Vec2 back = place.tip - place.direction * size;
        // The perpendicular of the direction gives the base corners. With size 20 the base lies 20
        // pixels behind the tip and is 22 wide; the dot sits 7 further back with radius 4.4.
        const Vec2 side = Vec2(-place.direction.y, place.direction.x) * (size * 0.55f);
        const ImU32 colour = ToColor(marker->color);
        list.AddTriangleFilled({place.tip.x, place.tip.y}, {back.x + side.x, back.y + side.y},
                               {back.x - side.x, back.y - side.y}, colour);
        const Vec2 dot = back - place.direction * (size * 0.35f);
        list.AddCircleFilled({dot.x, dot.y}, size * 0.22f, colour, 16);
        ++drawn;
    }
    return drawn;
}

}  // namespace ps::app
