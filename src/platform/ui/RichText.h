// Rich text: a label's text split into runs of one style by the tags <b>..</b>,
// <color=#rrggbb>..</color> (also #rrggbbaa and the names red, green, blue, white, black,
// yellow, cyan, magenta, orange, grey/gray, purple) and <size=N>..</size> (N in canvas units).
// A tag that is unknown, malformed or without its partner stays in the text literally.
// The form that takes `out` writes over its spans in place (their strings keep their storage).
// Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace ps {

struct TextStyle {
    Color color{1.0f};
    float size = 36.0f;  // canvas units
    bool bold = false;
    bool operator==(const TextStyle&) const = default;
};

struct StyledSpan {
    std::string text;
    TextStyle style;
};

std::vector<StyledSpan> ParseRichText(std::string_view text, const TextStyle& base);
void ParseRichText(std::string_view text, const TextStyle& base, std::vector<StyledSpan>& out);
// "#rrggbb", "#rrggbbaa" or one of the colour names above.
std::optional<Color> ParseRichColor(std::string_view value);

}  // namespace ps
