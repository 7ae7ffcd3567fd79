// A baked glyph atlas kept between runs: the texture's alpha pixels, the font rasteriser's
// rectangles and every font's glyph metrics, stored in one file under the user's cache
// directory together with a hash of everything it was baked from (font file bytes, sizes, the
// glyph set). Load gives the atlas back only when the file is whole, its checksum holds and its
// key is the one asked for; anything else is a miss with the reason, and the caller bakes anew.
// Store writes a temporary file beside the target and renames it over, so a reader never sees
// half a file. Plain data and files only: safe on any thread, one writer per file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace ps {

struct BakedGlyph {
    std::uint32_t codepoint = 0;
    bool visible = false;
    bool colored = false;
    float advanceX = 0.0f;
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;  // [px] from the pen position
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;  // texture coordinates [0, 1]
    bool operator==(const BakedGlyph&) const = default;
};

struct BakedFont {
    float size = 0.0f;  // [px] [Limit: > 0, <= kMaxFontSize]
    float ascent = 0.0f, descent = 0.0f;
    std::uint32_t fallbackChar = 0, ellipsisChar = 0, dotChar = 0;
    std::int32_t totalSurface = 0;  // [px²] what the glyphs cover, for diagnostics
    std::vector<BakedGlyph> glyphs;
    bool operator==(const BakedFont&) const = default;
};

// A rectangle the rasteriser reserved for its own drawings (white pixel, line textures, cursors).
struct BakedRect {
    std::uint16_t width = 0, height = 0, x = 0, y = 0;
    std::uint32_t glyphId = 0;
    float advanceX = 0.0f, offsetX = 0.0f, offsetY = 0.0f;
    bool operator==(const BakedRect&) const = default;
};

struct BakedAtlas {
    static constexpr int kMaxSide = 16384;  // [px]
    static constexpr std::size_t kMaxFonts = 16;
    static constexpr std::size_t kMaxGlyphs = 200000;  // per font
    static constexpr std::size_t kMaxRects = 256;
    static constexpr std::size_t kMaxLineUvs = 256;
    static constexpr float kMaxFontSize = 1024.0f;  // [px]

    int width = 0, height = 0;        // [px] [Limit: 1 .. kMaxSide]
    std::vector<std::uint8_t> alpha;  // width * height coverage values, rows top to bottom
    std::array<float, 2> uvScale{};   // 1 / width, 1 / height
    std::array<float, 2> whitePixelUv{};
    std::vector<std::array<float, 4>> lineUvs;
    std::vector<BakedRect> rects;
    std::int32_t cursorRect = -1, linesRect = -1;  // indices into rects, or -1
    std::vector<BakedFont> fonts;
    std::uint32_t flags = 0;  // the caller's own bits (what was found and merged)
    bool operator==(const BakedAtlas&) const = default;
};

// The content hash of an atlas's inputs. Feed every input in a fixed order.
class AtlasKey {
public:
    AtlasKey();
    AtlasKey& Add(std::string_view bytes);
    AtlasKey& Add(std::uint64_t value);
    // The file's bytes; false (and a marker hashed instead) when it cannot be read whole.
    bool AddFile(const std::filesystem::path& file);
    std::uint64_t Value() const { return value_; }

private:
    std::uint64_t value_;
};

struct AtlasCacheMiss {
    bool absent = false;  // no file yet: nothing to report
    std::string reason;   // why the file was not used (names the file)
};

class GlyphAtlasCache {
public:
    explicit GlyphAtlasCache(std::filesystem::path file) : file_(std::move(file)) {}
    const std::filesystem::path& file() const { return file_; }

    tl::expected<BakedAtlas, AtlasCacheMiss> Load(std::uint64_t key) const;
    // Makes the folder when missing; the error names the path and the system's reason.
    tl::expected<void, std::string> Store(std::uint64_t key, const BakedAtlas& atlas) const;

private:
    std::filesystem::path file_;
};

// The bytes of a cache file (exposed for tests that damage it); Parse is the inverse.
std::string SerializeAtlas(std::uint64_t key, const BakedAtlas& atlas);
tl::expected<BakedAtlas, std::string> ParseAtlas(std::string_view bytes, std::uint64_t key);

}  // namespace ps
