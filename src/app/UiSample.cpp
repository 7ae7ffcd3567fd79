/*
 * Assembles a fixed HUD picture as a list of UiDrawCommands. Three small lambdas append a
 * rectangle, an image or a text run, and their call order is the drawing order, so a panel is
 * added before what lies on it. Text goes through the given measurer, which lets the right-aligned
 * and centred runs be placed by their real widths.
 */
#include "app/UiSample.h"

#include <cmath>

namespace ps::app {

// Built once, on the first call, and returned by reference. BuildUiSample picks entries by index,
// so their order matters.
const std::vector<std::string>& UiSampleTexts() {
    static const std::vector<std::string> texts{"Props 12 / 40", "Coins 250", "Smash!  Ломай!  粉碎！  壊せ！",
                                                "Round 2"};
    return texts;
}

UiDrawData BuildUiSample(int width, int height, float time, const TextMeasurer& measurer) {
    const auto& texts = UiSampleTexts();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    UiDrawData data;
    auto rect = [&](UiRect r, Color c, float radius) {
        UiDrawCommand cmd;
        cmd.kind = UiDrawCommand::Kind::Rect;
        cmd.rect = r;
        cmd.color = c;
        cmd.cornerRadius = radius;
        data.commands.push_back(cmd);
    };
    auto image = [&](UiRect r, Color c, float fill, UiFillMethod method, float radius) {
        UiDrawCommand cmd;
        cmd.kind = UiDrawCommand::Kind::Image;
        cmd.rect = r;
        cmd.color = c;
        cmd.fillAmount = fill;
        cmd.fillMethod = method;
        cmd.cornerRadius = radius;
        data.commands.push_back(cmd);
    };
    auto text = [&](const std::string& s, float x, float y, float size, Color c, bool bold) {
        UiDrawCommand cmd;
        cmd.kind = UiDrawCommand::Kind::Text;
        const Vec2 extent = measurer.Measure(s, size, bold);
        cmd.rect = {x, y, extent.x, extent.y};
        cmd.runs.push_back({s, c, size, bold, x, y});
        data.commands.push_back(cmd);
    };

    rect({12, 12, w - 24, 64}, {0.08f, 0.09f, 0.14f, 0.78f}, 14);
    text(texts[0], 28, 28, 26, {1, 1, 1, 1}, false);
    // Measured as bold because it is drawn bold; the run then ends 28 units short of the right
    // edge, matching the left inset.
    const Vec2 coins = measurer.Measure(texts[1], 26, true);
    text(texts[1], w - 28 - coins.x, 28, 26, {1.0f, 0.84f, 0.25f, 1}, true);

    rect({24, 88, w - 48, 18}, {0, 0, 0, 0.45f}, 9);
    // Lies exactly over the dark track; the fill swings between 0.2 and 0.4 with time.
    image({24, 88, w - 48, 18}, {0.35f, 0.85f, 0.4f, 1}, 0.3f + 0.1f * std::sin(time), UiFillMethod::Horizontal, 9);

    image({w - 84, 120, 60, 60}, {1.0f, 0.45f, 0.2f, 0.9f}, 0.7f, UiFillMethod::Radial360, 0);
    image({24, 120, 16, 60}, {0.3f, 0.6f, 1.0f, 0.9f}, 0.55f, UiFillMethod::Vertical, 4);

    const Vec2 banner = measurer.Measure(texts[2], 34, false);
    // The panel leaves 16 units at each side of the text and 10 above and below it.
    rect({(w - banner.x) * 0.5f - 16, h - 150, banner.x + 32, banner.y + 20}, {0.1f, 0.1f, 0.1f, 0.6f}, 12);
    text(texts[2], (w - banner.x) * 0.5f, h - 140, 34, {1, 1, 1, 1}, false);
    const Vec2 round = measurer.Measure(texts[3], 20, false);
    text(texts[3], (w - round.x) * 0.5f, h - 180, 20, {0.9f, 0.9f, 1, 0.9f}, false);
    return data;
}

}  // namespace ps::app
