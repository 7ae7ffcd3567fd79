/*
 * Checks that a baked glyph atlas survives a trip through its cache file and that anything else
 * found there is refused with a usable reason. SmallAtlas supplies a valid atlas, and the tests
 * store it, damage its serialized bytes or change one of its values before reading it back. Damage
 * to the bytes is tried through a real file, while out-of-range values go straight from
 * SerializeAtlas to ParseAtlas. The last test covers the key that ties a stored atlas to the
 * inputs it was made from.
 */
#include "platform/assets/GlyphAtlasCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "support/TestWorld.h"

namespace ps {
namespace {

// A tiny atlas of two fonts, with the rasteriser's own rectangles and line textures.
BakedAtlas SmallAtlas() {
    // The values have to agree with each other, because the limits test breaks one at a time and
    // expects that one to be the cause. For example, the 32 alpha values run from 0 to 217 and fit
    // a byte, and the white pixel's coordinates are the centre of the first texel: 0.5 / 8 and 0.5
    // / 4.
    BakedAtlas atlas;
    atlas.width = 8;
    atlas.height = 4;
    for (int i = 0; i < atlas.width * atlas.height; ++i)
        atlas.alpha.push_back(static_cast<std::uint8_t>(i * 7));
    atlas.uvScale = {1.0f / 8, 1.0f / 4};
    atlas.whitePixelUv = {0.0625f, 0.125f};
    atlas.lineUvs = {{0.0f, 0.0f, 0.5f, 0.25f}, {0.5f, 0.25f, 1.0f, 0.5f}};
    // The second rectangle ends exactly at the texture's right and bottom edges, column 8 and row
    // 4, so the largest permitted placement is part of the valid data.
    atlas.rects = {{2, 2, 0, 0, 0, 0.0f, 0.0f, 0.0f}, {4, 1, 4, 3, 0, 0.0f, 0.0f, 0.0f}};
    atlas.cursorRect = 0;
    atlas.linesRect = 1;
    BakedFont small{.size = 15.0f,
                    .ascent = 14.0f,
                    .descent = -3.5f,
                    .fallbackChar = '?',
                    .ellipsisChar = 0xFFFF,
                    .dotChar = '.',
                    .totalSurface = 900};
    small.glyphs = {{'A', true, false, 9.0f, 0.0f, 1.0f, 8.0f, 12.0f, 0.0f, 0.0f, 0.5f, 0.75f},
                    {' ', false, false, 4.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}};
    // The copy is taken before the extra glyph is added, so the first font has two glyphs and the
    // second has three. The limits test relies on this when it changes fonts[1].glyphs[2].
    BakedFont large = small;
    large.size = 32.0f;
    large.glyphs.push_back(
        {0x4E2D, true, false, 32.0f, 1.0f, 2.0f, 30.0f, 31.0f, 0.5f, 0.0f, 1.0f, 1.0f});
    atlas.fonts = {small, large};
    atlas.flags = 1;
    return atlas;
}

constexpr std::uint64_t kKey = 0x1234abcd5678ef90ull;

TEST(GlyphAtlasCache, StoredAtlasComesBackWholeAndOnlyForItsKey) {
    test::TempDir dir;
    const GlyphAtlasCache cache(dir / "cache" / "atlas.bin");  // the folder is made on the way
    ASSERT_TRUE(cache.Store(kKey, SmallAtlas()));
    auto loaded = cache.Load(kKey);
    ASSERT_TRUE(loaded) << loaded.error().reason;
    EXPECT_EQ(*loaded, SmallAtlas());

    // The file exists but belongs to another key, so it must not be reported as absent.
    auto other = cache.Load(kKey + 1);
    ASSERT_FALSE(other);
    EXPECT_FALSE(other.error().absent);
    EXPECT_NE(other.error().reason.find("other fonts"), std::string::npos) << other.error().reason;

    // A new store replaces the file in one step and leaves no temporary file behind.
    BakedAtlas changed = SmallAtlas();
    // The pixel was 21, so the two atlases differ and the load below can only match if the second
    // store really replaced the first.
    changed.alpha[3] = 1;
    ASSERT_TRUE(cache.Store(kKey + 1, changed));
    EXPECT_EQ(*cache.Load(kKey + 1), changed);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir / "cache"))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST(GlyphAtlasCache, DamagedTruncatedOrForeignFilesAreRefusedWithTheReason) {
    const std::string good = SerializeAtlas(kKey, SmallAtlas());
    // Works on a copy, so every case starts from the same intact bytes.
    auto withByte = [&](std::size_t at, char value) {
        std::string bytes = good;
        bytes[at] = value;
        return bytes;
    };
    // Only a file too short for its header is called truncated; later cuts are caught by the
    // checksum. A foreign file or another version gets its own reason instead. The 'x' used for
    // the changed pixel is 120, which is not a multiple of 7 and so differs from every alpha value
    // in SmallAtlas.
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "truncated"},
        {"cut in the header", good.substr(0, 10), "truncated"},
        {"cut in the pixels", good.substr(0, good.size() - 20), "checksum"},
        {"one byte short", good.substr(0, good.size() - 1), "checksum"},
        {"a pixel changed", withByte(good.size() - 12, 'x'), "checksum"},
        {"a glyph changed", withByte(good.size() / 2, 'x'), "checksum"},
        {"another kind of file", R"({"fonts": []})", "not a glyph atlas"},
        {"another format version", withByte(4, 9), "format version 9"},
        {"garbage after it", good + "tail", "checksum"},
    };
    test::TempDir dir;
    const GlyphAtlasCache cache(dir / "atlas.bin");
    for (const auto& c : cases) {
        // The temporary stream truncates the previous case's file and closes at the end of this
        // statement, so the bytes are on disk before Load opens it.
        std::ofstream(cache.file(), std::ios::binary) << c.bytes;
        auto loaded = cache.Load(kKey);
        ASSERT_FALSE(loaded) << c.name;
        EXPECT_FALSE(loaded.error().absent) << c.name;
        EXPECT_NE(loaded.error().reason.find(c.reason), std::string::npos)
            << c.name << ": " << loaded.error().reason;
        EXPECT_NE(loaded.error().reason.find("atlas.bin"), std::string::npos) << c.name;
    }
    // With no file at all the error has absent set, which lets a caller tell a first run from a
    // damaged cache.
    std::filesystem::remove(cache.file());
    auto absent = cache.Load(kKey);
    ASSERT_FALSE(absent);
    EXPECT_TRUE(absent.error().absent);
}

// A file whose checksum holds can still carry values no rasteriser makes: each is refused.
TEST(GlyphAtlasCache, ValuesOutsideTheirLimitsAreRefused) {
    using Change = void (*)(BakedAtlas&);
    // The lambdas capture nothing, so they convert to plain function pointers. Several cases sit
    // just past a limit: x = 6 plus a width of 4 reaches column 10 of 8, rectangle index 2 follows
    // the last valid index 1, and 0x110000 is one past the highest code point.
    const struct {
        const char* name;
        Change change;
    } cases[] = {
        {"NaN advance", [](BakedAtlas& a) { a.fonts[0].glyphs[0].advanceX = std::nanf(""); }},
        {"infinite glyph corner",
         [](BakedAtlas& a) { a.fonts[1].glyphs[2].x1 = std::numeric_limits<float>::infinity(); }},
        {"texture coordinate past 1", [](BakedAtlas& a) { a.fonts[0].glyphs[0].u1 = 1.5f; }},
        {"code point past Unicode",
         [](BakedAtlas& a) { a.fonts[0].glyphs[0].codepoint = 0x110000; }},
        {"zero font size", [](BakedAtlas& a) { a.fonts[0].size = 0.0f; }},
        {"absurd ascent", [](BakedAtlas& a) { a.fonts[0].ascent = 1e9f; }},
        {"rectangle past the texture", [](BakedAtlas& a) { a.rects[1].x = 6; }},
        {"rectangle index past the list", [](BakedAtlas& a) { a.linesRect = 2; }},
        {"texture side past the limit", [](BakedAtlas& a) { a.width = BakedAtlas::kMaxSide + 1; }},
        {"pixels missing", [](BakedAtlas& a) { a.alpha.pop_back(); }},
    };
    for (const auto& c : cases) {
        BakedAtlas atlas = SmallAtlas();
        c.change(atlas);
        // The atlas is serialized after the change and parsed with the same key, so neither the
        // checksum nor the key can be what refuses it.
        auto parsed = ParseAtlas(SerializeAtlas(kKey, atlas), kKey);
        ASSERT_FALSE(parsed) << c.name;
        EXPECT_NE(parsed.error().find("limits"), std::string::npos)
            << c.name << ": " << parsed.error();
    }
}

TEST(GlyphAtlasCache, AFolderThatCannotBeMadeIsAnErrorNotACrash) {
    test::TempDir dir;
    // A regular file takes the place of the parent folder, so creating the folder fails whatever
    // the user's permissions are.
    const auto blocker = dir.Write("cache", "a file where the folder should be");
    const GlyphAtlasCache cache(blocker / "atlas.bin");
    auto stored = cache.Store(kKey, SmallAtlas());
    ASSERT_FALSE(stored);
    EXPECT_NE(stored.error().find(blocker.string()), std::string::npos) << stored.error();
    EXPECT_FALSE(cache.Load(kKey));
}

TEST(AtlasKey, EveryInputChangesTheKey) {
    test::TempDir dir;
    // The two contents have equal length and differ only in the last letter.
    const auto font = dir.Write("font.ttf", "font bytes");
    const auto other = dir.Write("other.ttf", "font bytez");
    // Each call starts a new key and adds the inputs in the same order, so two results differ only
    // through the arguments.
    auto key = [](std::string_view text, std::uint64_t size, const std::filesystem::path& file) {
        AtlasKey k;
        k.Add(text).Add(size);
        k.AddFile(file);
        return k.Value();
    };
    const std::uint64_t base = key("glyphs", 32, font);
    // Equal inputs must give equal keys, or a stored atlas would never be found again.
    EXPECT_EQ(base, key("glyphs", 32, font));
    EXPECT_NE(base, key("glyphz", 32, font));
    EXPECT_NE(base, key("glyphs", 33, font));
    EXPECT_NE(base, key("glyphs", 32, other));
    AtlasKey missing;
    EXPECT_FALSE(missing.AddFile(dir / "absent.ttf"));
}

}  // namespace
}  // namespace ps
