#include "app/UiFonts.h"

#include <fstream>
#include <sstream>

#include <fontconfig/fontconfig.h>
#include <imgui.h>

#include "platform/core/Log.h"

namespace ps::app {

namespace {

// Keeps the glyph ranges alive as long as the atlas (ImGui reads them when it builds).
ImVector<ImWchar>& UiRanges() {
    static ImVector<ImWchar> ranges;
    return ranges;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string FindFontFile(const std::string& family) {
    if (!FcInit()) return {};
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string path;
    if (match) {
        // fontconfig always matches something; only a font of the asked family counts. A font
        // lists its family in several languages, the one of the user's locale first (under
        // zh_CN "文泉驿微米黑" before "WenQuanYi Micro Hei"), so every name is compared.
        bool asked = false;
        FcChar8* found = nullptr;
        for (int i = 0; !asked && FcPatternGetString(match, FC_FAMILY, i, &found) == FcResultMatch;
             ++i)
            asked = Lower(reinterpret_cast<const char*>(found)) == Lower(family);
        FcChar8* file = nullptr;
        if (asked && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}

UiFonts LoadUiFonts(const std::filesystem::path& assetRoot, const std::vector<std::string>& extraTexts) {
    ImGuiIO& io = ImGui::GetIO();
    ImFontAtlas& atlas = *io.Fonts;
    UiFonts fonts;

    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(atlas.GetGlyphRangesDefault());
    builder.AddRanges(atlas.GetGlyphRangesCyrillic());
    const auto localization = assetRoot / "Localization.xml";
    std::ifstream in(localization, std::ios::binary);
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        builder.AddText(text.str().c_str());
        log::Info("fonts: glyphs from {}", localization.string());
    } else {
        builder.AddRanges(atlas.GetGlyphRangesChineseSimplifiedCommon());
        builder.AddRanges(atlas.GetGlyphRangesJapanese());
    }
    for (const std::string& t : extraTexts) builder.AddText(t.c_str());
    UiRanges().clear();
    builder.BuildRanges(&UiRanges());

    const std::string latin = FindFontFile("DejaVu Sans");
    const std::string cjk = FindFontFile("WenQuanYi Micro Hei");
    if (latin.empty()) log::Error("fonts: DejaVu Sans not found (fonts-dejavu-core); using the built-in font");
    if (cjk.empty()) log::Error("fonts: WenQuanYi Micro Hei not found (fonts-wqy-microhei); CJK text will not show");

    ImFontConfig config;
    config.OversampleH = 1;
    config.OversampleV = 1;
    if (!latin.empty()) fonts.overlay = atlas.AddFontFromFileTTF(latin.c_str(), UiFonts::kOverlaySize, &config);
    if (!fonts.overlay) fonts.overlay = atlas.AddFontDefault();

    if (!latin.empty()) fonts.ui = atlas.AddFontFromFileTTF(latin.c_str(), UiFonts::kUiBakeSize, &config, UiRanges().Data);
    if (!cjk.empty()) {
        ImFontConfig merge = config;
        merge.MergeMode = fonts.ui != nullptr;
        ImFont* added = atlas.AddFontFromFileTTF(cjk.c_str(), UiFonts::kUiBakeSize, &merge, UiRanges().Data);
        if (!fonts.ui) fonts.ui = added;
        fonts.cjk = added != nullptr;
    }
    if (!fonts.ui) fonts.ui = fonts.overlay;
    if (!atlas.Build()) {
        log::Error("fonts: the font atlas does not build; using the built-in font");
        atlas.Clear();
        fonts.overlay = fonts.ui = atlas.AddFontDefault();
        fonts.cjk = false;
        atlas.Build();
    }
    log::Info("fonts: atlas {}x{}, {} glyphs in the UI font", atlas.TexWidth, atlas.TexHeight,
              fonts.ui->Glyphs.Size);
    return fonts;
}

}  // namespace ps::app
