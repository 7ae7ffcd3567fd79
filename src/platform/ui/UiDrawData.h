// What the UI hands the renderer each frame: a flat list of draw commands in window pixels
// (origin top-left, y down), already in draw order, with opacity applied. The UI model builds it
// headless; the windowed front end turns it into ImGui draw-list calls. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace ps {

struct UiRect {
    float x = 0, y = 0, width = 0, height = 0;  // pixels, top-left origin
    bool Contains(float px, float py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

enum class UiTextAlign : std::uint8_t { Left, Center, Right };
enum class UiFillMethod : std::uint8_t { Horizontal, Vertical, Radial360 };

// One run of text with a single style (rich text is split into runs by the UI model).
struct UiTextRun {
    std::string text;  // UTF-8
    Color color{1.0f};
    float size = 24.0f;  // pixel height of the font
    bool bold = false;
    float x = 0, y = 0;  // top-left of the run in pixels
};

struct UiDrawCommand {
    enum class Kind : std::uint8_t { Rect, Image, Text } kind = Kind::Rect;
    UiRect rect;                // Rect/Image: the area; Text: the label's box
    Color color{1.0f};          // Rect/Image tint, opacity applied
    float cornerRadius = 0.0f;  // Rect/Image
    std::string sprite;         // Image: a named sprite ("" = plain colour)
    float fillAmount = 1.0f;    // Image: 0..1 of the area drawn
    UiFillMethod fillMethod = UiFillMethod::Horizontal;
    std::vector<UiTextRun> runs;  // Text: positioned runs, opacity applied
    UiRect clip{0, 0, 1e9f, 1e9f};
};

struct UiDrawData {
    std::vector<UiDrawCommand> commands;
    void Clear() { commands.clear(); }
};

// Measures text for layout. The headless build uses an estimate; the windowed front end installs
// one backed by the real font atlas so layout and drawing agree.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width and height in pixels of `text` (UTF-8, one line) at `size` pixels.
    virtual Vec2 Measure(const std::string& text, float size, bool bold) const = 0;
};

}  // namespace ps
