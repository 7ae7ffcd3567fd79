// The fonts of the windowed front end, baked into an ImGui font atlas once at start-up: a small
// DejaVu Sans for the developer overlay, and the UI font (DejaVu Sans with WenQuanYi Micro Hei
// merged in for CJK) at kUiBakeSize, drawn scaled to each text run's size. Fonts are found
// through fontconfig (in the browser: bundled, cut-down copies under the assets' fonts/); the glyphs baked are those of every text in assets/Localization.xml (when
// it exists) plus Latin and Cyrillic, else Latin, Cyrillic and the common CJK ranges. A missing
// font is a logged error and ImGui's built-in font stands in.
//
// The baked atlas is kept in the cache directory (ui-font-atlas.bin) under a hash of the font
// files' bytes, the sizes and the glyph set; a later start with the same inputs reads it back
// instead of rasterising. A damaged, truncated or foreign file is logged and baked anew; a
// folder that cannot be written is logged and the game runs without the cache.
//
// Threading: LoadUiFonts builds its own atlas and may run on a worker thread, but only while no
// ImGui context exists (ImGui counts every allocation in the current context); the program runs
// it while the window opens and creates the context on the atlas afterwards.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>

namespace ps::app {

struct UiFonts {
    static constexpr float kUiBakeSize = 32.0f;   // [px]
    static constexpr float kOverlaySize = 15.0f;  // [px]

    std::unique_ptr<ImFontAtlas> atlas;  // give it to ImGui::CreateContext; outlives the context
    ImFont* overlay = nullptr;           // the default font (overlay windows)
    ImFont* ui = nullptr;                // UiDrawData text
    bool cjk = false;                    // the CJK font was found and merged
    bool fromCache = false;              // read back from the cache rather than baked
};

// Path of the font file fontconfig matches for `family`, "" when it has no font of that family
// (always "" in the browser, which has no fontconfig).
std::string FindFontFile(const std::string& family);
// The browser build's copy of `family`: <assetRoot>/fonts/<family without spaces>.ttf, "" when
// the bundle lacks it.
std::string BundledFontFile(const std::filesystem::path& assetRoot, const std::string& family);

// Builds the atlas. `extraTexts` are UTF-8 strings whose glyphs must be present too; `cacheDir`
// empty runs without the cache.
UiFonts LoadUiFonts(const std::filesystem::path& assetRoot,
                    const std::vector<std::string>& extraTexts,
                    const std::filesystem::path& cacheDir);

}  // namespace ps::app
