// Draws the UI model's UiDrawData through ImGui's background draw list, in command order:
// rectangles (rounded), images (a plain tinted fill until sprites have textures; fill amount
// drawn as a partial rect or a pie), and text runs with the UI font at each run's size. Also the
// TextMeasurer backed by the same font, so layout and drawing agree. Main thread only, between
// ImGui::NewFrame and ImGui::Render.
#pragma once

#include <set>
#include <string>

#include "platform/ui/UiDrawData.h"

struct ImDrawList;
struct ImFont;

namespace ps::app {

class ImGuiTextMeasurer final : public TextMeasurer {
public:
    explicit ImGuiTextMeasurer(ImFont* font) : font_(font) {}
    Vec2 Measure(const std::string& text, float size, bool bold) const override;

private:
    ImFont* font_;
};

class UiRenderer {
public:
    explicit UiRenderer(ImFont* font) : font_(font) {}
    void Draw(const UiDrawData& data);

    // A bold run is drawn twice, this fraction of its size apart.
    static constexpr float kBoldOffset = 1.0f / 28.0f;

private:
    void DrawImage(ImDrawList& list, const UiDrawCommand& command);
    ImFont* font_;
    std::set<std::string> missingSprites_;
};

}  // namespace ps::app
