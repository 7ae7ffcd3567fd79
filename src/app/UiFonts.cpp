/*
 * Finds the font files and produces a finished ImGui atlas with an overlay font and a UI font,
 * either restored from a cache file or baked from the fonts. LoadUiFonts drives it: the glyph
 * ranges come first, because both the cache key and the bake read them. On a hit, Restore rebuilds
 * the atlas from the stored data; on a miss, ImGui bakes it and Capture copies the result for the
 * next start. Both paths end by converting the pixels to RGBA. The ranges live in one shared
 * static, and the overlay font must be added before the UI font.
 */
#include "app/UiFonts.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <imgui.h>

#include "app/WebPage.h"
#include "platform/assets/GlyphAtlasCache.h"
#include "platform/core/Log.h"

namespace ps::app {

namespace {

// Keeps the glyph ranges alive as long as the atlas (ImGui reads them when it builds). One
// LoadUiFonts at a time.
ImVector<ImWchar>& UiRanges() {
    static ImVector<ImWchar> ranges;
    return ranges;
}

[[maybe_unused]] std::string Lower(std::string s) {  // fontconfig's names; no fontconfig in the browser
    // The cast keeps bytes above 127 from reaching tolower as negative values, which is undefined
    // behaviour.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A bit in BakedAtlas::flags: the UI font was baked with the CJK font's glyphs. It lets a restored
// atlas report UiFonts::cjk without looking at its glyphs.
constexpr std::uint32_t kCjkFlag = 1;
constexpr int kCachedFonts = 2;  // the overlay font, then the UI font

// The glyph ranges: the texts' own characters when the text resource is there.
void BuildRanges(ImFontAtlas& atlas, const std::filesystem::path& assetRoot,
                 const std::vector<std::string>& extraTexts) {
    // The builder keeps one bit per character, so overlapping ranges and repeated text add nothing
    // twice.
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(atlas.GetGlyphRangesDefault());
    builder.AddRanges(atlas.GetGlyphRangesCyrillic());
    const auto localization = assetRoot / "Localization.xml";
    std::ifstream in(localization, std::ios::binary);
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        // The whole XML goes in, tags included; the markup's ASCII characters are in the default
        // ranges anyway.
        builder.AddText(text.str().c_str());
        log::Info("fonts: glyphs from {}", localization.string());
    } else {
        // Without the text file the needed characters are unknown, so broad Chinese and Japanese
        // sets stand in, at the price of a larger atlas.
        builder.AddRanges(atlas.GetGlyphRangesChineseSimplifiedCommon());
        builder.AddRanges(atlas.GetGlyphRangesJapanese());
    }
    for (const std::string& t : extraTexts) builder.AddText(t.c_str());
    // BuildRanges appends and ends the list with a zero. Ranges left from an earlier load would
    // put that zero in the middle and cut off the new ones.
    UiRanges().clear();
    builder.BuildRanges(&UiRanges());
}

// Everything the baked atlas depends on: this build of the rasteriser, the sizes, the glyph set
// and the font files' bytes.
std::uint64_t AtlasInputsKey(const std::string& latin, const std::string& cjk) {
    AtlasKey key;
    // These three decide how ImGui lays out its data: its version, 16- or 32-bit characters, and
    // the number of baked line widths.
    key.Add(IMGUI_VERSION_NUM).Add(sizeof(ImWchar)).Add(IM_DRAWLIST_TEX_LINES_WIDTH_MAX);
    std::uint32_t bits = 0;
    for (float size : {UiFonts::kOverlaySize, UiFonts::kUiBakeSize}) {
        // The float's exact bits go into the key, so even a fractional change of size gives
        // another one.
        std::memcpy(&bits, &size, sizeof bits);
        key.Add(bits);
    }
    // The key takes the ranges, not the text: a reworded translation that uses the same characters
    // keeps the cached atlas, a new character replaces it.
    key.Add(std::string_view(reinterpret_cast<const char*>(UiRanges().Data),
                             static_cast<std::size_t>(UiRanges().size_in_bytes())));
    for (const std::string& file : {latin, cjk}) {
        // The marker records whether each file was found, so installing the CJK font later changes
        // the key and the atlas is baked again.
        key.Add(file.empty() ? std::string_view("absent") : std::string_view("font"));
        if (!file.empty()) key.AddFile(file);
    }
    return key.Value();
}

// Copies a built atlas into plain data that no longer refers to ImGui's memory. Whatever Restore
// sets from the cache has to be read here, so the two change together.
BakedAtlas Capture(ImFontAtlas& atlas, bool cjk) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    BakedAtlas baked;
    baked.width = width;
    baked.height = height;
    // The pixels belong to the atlas, hence the copy. Alpha8 is one byte per pixel: 1024 x 512
    // gives 524288 bytes. The cast comes before the product so that it is not computed in int.
    baked.alpha.assign(pixels, pixels + static_cast<std::size_t>(width) * height);
    baked.uvScale = {atlas.TexUvScale.x, atlas.TexUvScale.y};
    baked.whitePixelUv = {atlas.TexUvWhitePixel.x, atlas.TexUvWhitePixel.y};
    for (const ImVec4& uv : atlas.TexUvLines) baked.lineUvs.push_back({uv.x, uv.y, uv.z, uv.w});
    for (const ImFontAtlasCustomRect& r : atlas.CustomRects)
        baked.rects.push_back({r.Width, r.Height, r.X, r.Y, r.GlyphID, r.GlyphAdvanceX,
                               r.GlyphOffset.x, r.GlyphOffset.y});
    // These two are indices into the custom rectangles, so the order of baked.rects must be kept.
    baked.cursorRect = atlas.PackIdMouseCursors;
    baked.linesRect = atlas.PackIdLines;
    for (const ImFont* font : atlas.Fonts) {
        BakedFont& out = baked.fonts.emplace_back();
        out.size = font->FontSize;
        out.ascent = font->Ascent;
        out.descent = font->Descent;
        out.fallbackChar = font->FallbackChar;
        out.ellipsisChar = font->EllipsisChar;
        out.dotChar = font->DotChar;
        out.totalSurface = font->MetricsTotalSurface;
        for (const ImFontGlyph& g : font->Glyphs)
            out.glyphs.push_back({g.Codepoint, g.Visible != 0, g.Colored != 0, g.AdvanceX, g.X0,
                                  g.Y0, g.X1, g.Y1, g.U0, g.V0, g.U1, g.V1});
    }
    baked.flags = cjk ? kCjkFlag : 0;
    return baked;
}

// What ImGui needs on top of the file's own limits; "" when the atlas fits.
std::string CheckFitsImGui(const BakedAtlas& baked) {
    // Restore and LoadCached rely on these checks: LoadCached takes fonts 0 and 1 by index, and
    // Restore writes the line entries into a fixed array of IM_DRAWLIST_TEX_LINES_WIDTH_MAX + 1.
    if (baked.fonts.size() != kCachedFonts)
        return "it holds " + std::to_string(baked.fonts.size()) + " fonts";
    if (baked.lineUvs.size() != IM_DRAWLIST_TEX_LINES_WIDTH_MAX + 1)
        return "its line textures do not fit";
    // With one flag defined, only 0 and 1 pass. A new flag bit has to widen this test.
    if (baked.flags > kCjkFlag) return "it has unknown flags";
    for (const BakedFont& font : baked.fonts) {
        // ImGui's lookup table holds 16-bit glyph indices and reserves the highest for "no glyph",
        // so 65534 glyphs pass and 65535 do not.
        if (font.glyphs.empty() || font.glyphs.size() >= 0xFFFF)
            return "a font has no or too many glyphs";
        // ImWchar's -1 is ImGui's mark for a character that is not set. With 32-bit characters it
        // is 0xFFFFFFFF, above the codepoint limit, so it needs its own exception.
        for (std::uint32_t c : {font.fallbackChar, font.ellipsisChar, font.dotChar})
            if (c > IM_UNICODE_CODEPOINT_MAX && c != static_cast<ImWchar>(-1))
                return "a special character is out of range";
        for (const BakedGlyph& g : font.glyphs)
            if (g.codepoint > IM_UNICODE_CODEPOINT_MAX) return "a glyph is out of range";
    }
    return {};
}

// Rebuilds a finished ImGui atlas from the cached one, as ImGui's own build leaves it.
void Restore(const BakedAtlas& baked, ImFontAtlas& atlas) {
    // Drops any fonts, pixels and rectangles first, since the loops below append.
    atlas.Clear();
    atlas.TexWidth = baked.width;
    atlas.TexHeight = baked.height;
    atlas.TexUvScale = ImVec2(baked.uvScale[0], baked.uvScale[1]);
    atlas.TexUvWhitePixel = ImVec2(baked.whitePixelUv[0], baked.whitePixelUv[1]);
    for (std::size_t i = 0; i < baked.lineUvs.size(); ++i) {
        const auto& uv = baked.lineUvs[i];
        atlas.TexUvLines[i] = ImVec4(uv[0], uv[1], uv[2], uv[3]);
    }
    // The atlas frees this buffer with ImGui's own allocator, so it must come from IM_ALLOC, not
    // new or malloc.
    atlas.TexPixelsAlpha8 = static_cast<unsigned char*>(IM_ALLOC(baked.alpha.size()));
    std::memcpy(atlas.TexPixelsAlpha8, baked.alpha.data(), baked.alpha.size());
    for (const BakedRect& r : baked.rects) {
        ImFontAtlasCustomRect rect;
        rect.Width = r.width;
        rect.Height = r.height;
        rect.X = r.x;
        rect.Y = r.y;
        rect.GlyphID = r.glyphId;
        rect.GlyphAdvanceX = r.advanceX;
        rect.GlyphOffset = ImVec2(r.offsetX, r.offsetY);
        atlas.CustomRects.push_back(rect);
    }
    atlas.PackIdMouseCursors = baked.cursorRect;
    atlas.PackIdLines = baked.linesRect;
    // Without the reserve, the second push_back could move the array and leave the first font's
    // ConfigData pointing at freed memory.
    atlas.ConfigData.reserve(static_cast<int>(baked.fonts.size()));  // the fonts point into it
    for (const BakedFont& in : baked.fonts) {
        // The atlas deletes its fonts itself, so they are made with IM_NEW.
        ImFont* font = IM_NEW(ImFont);
        ImFontConfig config;
        // There is no font file behind a restored font. The ownership flag defaults to true, so it
        // is cleared along with the pointer.
        config.FontData = nullptr;
        config.FontDataOwnedByAtlas = false;
        config.SizePixels = in.size;
        config.DstFont = font;
        std::snprintf(config.Name, sizeof config.Name, "cached %.0fpx", in.size);
        atlas.ConfigData.push_back(config);
        font->ContainerAtlas = &atlas;
        font->ConfigData = &atlas.ConfigData.back();
        font->ConfigDataCount = 1;
        font->FontSize = in.size;
        font->Ascent = in.ascent;
        font->Descent = in.descent;
        font->FallbackChar = static_cast<ImWchar>(in.fallbackChar);
        font->EllipsisChar = static_cast<ImWchar>(in.ellipsisChar);
        font->DotChar = static_cast<ImWchar>(in.dotChar);
        font->MetricsTotalSurface = in.totalSurface;
        font->Glyphs.resize(static_cast<int>(in.glyphs.size()));
        for (std::size_t i = 0; i < in.glyphs.size(); ++i) {
            const BakedGlyph& g = in.glyphs[i];
            ImFontGlyph& out = font->Glyphs[static_cast<int>(i)];
            out.Codepoint = g.codepoint;
            out.Visible = g.visible ? 1 : 0;
            out.Colored = g.colored ? 1 : 0;
            out.AdvanceX = g.advanceX;
            out.X0 = g.x0, out.Y0 = g.y0, out.X1 = g.x1, out.Y1 = g.y1;
            out.U0 = g.u0, out.V0 = g.v0, out.U1 = g.u1, out.V1 = g.v1;
        }
        // The lookup tables are not cached but derived from the glyphs, so this comes after the
        // glyphs and the fallback, ellipsis and dot characters are set.
        font->BuildLookupTable();
        atlas.Fonts.push_back(font);
    }
    // Marks the atlas as built, so that ImGui accepts it without a bake.
    atlas.TexReady = true;
}

// The cached atlas for `key`, or false (the reason logged unless there was no file yet).
bool LoadCached(const GlyphAtlasCache& cache, std::uint64_t key, UiFonts& fonts) {
    auto cached = cache.Load(key);
    // An empty string means usable. Otherwise it holds the load error, or the reason the atlas
    // does not suit ImGui, which gets the file's path in front below.
    std::string problem = cached ? CheckFitsImGui(*cached) : cached.error().reason;
    if (cached && !problem.empty()) problem = cache.file().string() + ": " + problem;
    if (!problem.empty()) {
        if (!cached && cached.error().absent)
            log::Debug("fonts: no cached atlas at {} yet", cache.file().string());
        else
            log::Info("fonts: the cached atlas is not used ({}); baking it again", problem);
        return false;
    }
    // Reached only after the checks, so on false the atlas in fonts is untouched and LoadUiFonts
    // can bake into it.
    Restore(*cached, *fonts.atlas);
    fonts.overlay = fonts.atlas->Fonts[0];
    fonts.ui = fonts.atlas->Fonts[1];
    fonts.cjk = (cached->flags & kCjkFlag) != 0;
    fonts.fromCache = true;
    return true;
}

}  // namespace

// The path of an installed font of exactly this family, ignoring case, or "" when there is none or
// fontconfig does not start.
std::string FindFontFile(const std::string& family) {
#ifdef __EMSCRIPTEN__
    return {};  // no fontconfig in the browser: see BundledFontFile
#else
    if (!FcInit()) return {};
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    // FcFontMatch expects both substitutions to have been applied: the user's configuration, then
    // the defaults for whatever is still unset.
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
        // Index i walks the family names; the loop stops at the first equal one, or when
        // fontconfig has no further name.
        for (int i = 0; !asked && FcPatternGetString(match, FC_FAMILY, i, &found) == FcResultMatch;
             ++i)
            asked = Lower(reinterpret_cast<const char*>(found)) == Lower(family);
        // The string belongs to the match, so it is copied into path before the match is
        // destroyed.
        FcChar8* file = nullptr;
        if (asked && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
#endif
}

// Spaces are dropped from the family to form the file name: "DejaVu Sans" is looked up as
// fonts/DejaVuSans.ttf. Returns "" when that is not a regular file.
std::string BundledFontFile(const std::filesystem::path& assetRoot, const std::string& family) {
    std::string name;
    for (char c : family)
        if (c != ' ') name += c;
    // With an error code, a path that cannot be examined counts as not found instead of throwing.
    std::error_code ec;
    const std::filesystem::path path = assetRoot / "fonts" / (name + ".ttf");
    return std::filesystem::is_regular_file(path, ec) ? path.string() : std::string();
}

// Always returns an atlas with both font pointers set. Missing fonts, a failed bake or an unusable
// cache are logged and replaced by something lesser: the built-in font, no CJK text, or a fresh
// bake.
UiFonts LoadUiFonts(const std::filesystem::path& assetRoot,
                    const std::vector<std::string>& extraTexts,
                    const std::filesystem::path& cacheDir) {
    const auto started = std::chrono::steady_clock::now();
    const auto ms = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    };
    UiFonts fonts;
    fonts.atlas = std::make_unique<ImFontAtlas>();
    ImFontAtlas& atlas = *fonts.atlas;
    // ImGui's GL back end uploads the atlas as RGBA at the first frame; converting it here, on
    // the worker (no ImGui context exists yet), takes that off the first frame.
    const auto toRgba = [&atlas] {
        // The pointers are not needed here: the call makes the atlas keep the RGBA copy, and a
        // later request gets that one.
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    };
    BuildRanges(atlas, assetRoot, extraTexts);

    // The desktop asks fontconfig; the browser build carries its own cut-down copies.
    const auto fontFile = [&](const std::string& family) {
        return WebPage::kInBrowser ? BundledFontFile(assetRoot, family) : FindFontFile(family);
    };
    const std::string latin = fontFile("DejaVu Sans");
    const std::string cjk = fontFile("WenQuanYi Micro Hei");
    if (latin.empty())
        log::Error("fonts: DejaVu Sans not found (fonts-dejavu-core); using the built-in font");
    if (cjk.empty())
        log::Error(
            "fonts: WenQuanYi Micro Hei not found (fonts-wqy-microhei); CJK text will not show");

    // Only an atlas of real fonts is kept: the built-in stand-in is quick to make.
    const bool cacheable = !cacheDir.empty() && !latin.empty();
    const GlyphAtlasCache cache(cacheDir / "ui-font-atlas.bin");
    // The 0 is never used as a key, since loading and storing both require cacheable.
    const std::uint64_t key = cacheable ? AtlasInputsKey(latin, cjk) : 0;
    const bool hit = cacheable && LoadCached(cache, key, fonts);
    if (hit) {
        log::Info("fonts: atlas {}x{} from {}, {} glyphs in the UI font ({:.0f} ms)",
                  atlas.TexWidth, atlas.TexHeight, cache.file().string(), fonts.ui->Glyphs.Size,
                  ms());
        // Restore fills in only the alpha pixels, so a cached atlas needs the conversion as well.
        toRgba();
        return fonts;
    }

    ImFontConfig config;
    // One sample per pixel in both directions keeps the atlas small with this many glyphs.
    config.OversampleH = 1;
    config.OversampleV = 1;
    // Added first, so it becomes Fonts[0], where LoadCached expects it. No ranges are passed, so
    // it gets ImGui's default ones.
    if (!latin.empty())
        fonts.overlay = atlas.AddFontFromFileTTF(latin.c_str(), UiFonts::kOverlaySize, &config);
    if (!fonts.overlay) fonts.overlay = atlas.AddFontDefault();

    if (!latin.empty())
        fonts.ui =
            atlas.AddFontFromFileTTF(latin.c_str(), UiFonts::kUiBakeSize, &config, UiRanges().Data);
    if (!cjk.empty()) {
        ImFontConfig merge = config;
        // Merging adds the glyphs to the font added last, so this must directly follow the UI
        // font. Characters DejaVu Sans already supplied keep its glyphs. Without a UI font the CJK
        // font becomes one itself.
        merge.MergeMode = fonts.ui != nullptr;
        ImFont* added =
            atlas.AddFontFromFileTTF(cjk.c_str(), UiFonts::kUiBakeSize, &merge, UiRanges().Data);
        if (!fonts.ui) fonts.ui = added;
        fonts.cjk = added != nullptr;
    }
    // Both names then share one font, the atlas holds one instead of two, and the test below does
    // not store it.
    if (!fonts.ui) fonts.ui = fonts.overlay;
    bool built = atlas.Build();
    if (!built) {
        log::Error("fonts: the font atlas does not build; using the built-in font");
        // Clear deletes every font, so both pointers are set anew and cjk is withdrawn.
        atlas.Clear();
        fonts.overlay = fonts.ui = atlas.AddFontDefault();
        fonts.cjk = false;
        atlas.Build();
    }
    log::Info("fonts: atlas {}x{} baked, {} glyphs in the UI font ({:.0f} ms)", atlas.TexWidth,
              atlas.TexHeight, fonts.ui->Glyphs.Size, ms());
    // A fallback atlas after a failed build is not stored, nor one whose font count CheckFitsImGui
    // would refuse at the next start.
    if (cacheable && built && atlas.Fonts.Size == kCachedFonts) {
        // A failed store costs only time at the next start; the fonts in hand are complete.
        if (auto stored = cache.Store(key, Capture(atlas, fonts.cjk)); !stored)
            log::Warn(
                "fonts: the atlas cannot be kept in the cache ({}); the next start bakes it again",
                stored.error());
    }
    toRgba();
    return fonts;
}

}  // namespace ps::app
