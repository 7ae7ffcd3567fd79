// The fonts of the windowed front end, baked into ImGui's atlas once at start-up: a small
// DejaVu Sans for the developer overlay, and the UI font (DejaVu Sans with WenQuanYi Micro Hei
// merged in for CJK) at kUiBakeSize, drawn scaled to each text run's size. Fonts are found
// through fontconfig; the glyphs baked are those of every text in assets/Localization.xml (when
// it exists) plus Latin and Cyrillic, else Latin, Cyrillic and the common CJK ranges. A missing
// font is a logged error and ImGui's built-in font stands in. Main thread only, after
// ImGui::CreateContext and before the first frame.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ImFont;

namespace ps::app {

struct UiFonts {
    static constexpr float kUiBakeSize = 32.0f;    // [px]
    static constexpr float kOverlaySize = 15.0f;   // [px]

    ImFont* overlay = nullptr;  // the default font (overlay windows)
    ImFont* ui = nullptr;       // UiDrawData text
    bool cjk = false;           // the CJK font was found and merged
};

// Path of the font file fontconfig matches for `family`, "" when it has no font of that family.
std::string FindFontFile(const std::string& family);

// Builds the atlas. `extraTexts` are UTF-8 strings whose glyphs must be present too.
UiFonts LoadUiFonts(const std::filesystem::path& assetRoot, const std::vector<std::string>& extraTexts);

}  // namespace ps::app
