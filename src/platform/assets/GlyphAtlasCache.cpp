/*
 * Turns a baked atlas into one string of bytes and back, and keeps that string in a file. The
 * bytes are a header, a body without field tags and a closing checksum, so SerializeAtlas and
 * ReadBody must walk the same fields in the same order, and a layout change needs a new kVersion
 * to turn older files away. Load reads the whole file into memory and hands it to ParseAtlas,
 * which checks the envelope before any body value; Store goes the other way through a temporary
 * file. AtlasKey supplies the number that ties a file to its inputs.
 */
#include "platform/assets/GlyphAtlasCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include <xxhash.h>

namespace ps {
namespace {

constexpr char kMagic[4] = {'P', 'S', 'G', 'A'};
constexpr std::uint32_t kVersion = 1;
// ParseAtlas reads the version at offset 4 and the key at offset 8, so those offsets must change
// together with this sum.
constexpr std::size_t kHeaderBytes = 4 + 4 + 8;  // magic, version, key
constexpr std::size_t kTrailerBytes = 8;         // XXH64 of everything before it
// One byte per pixel at the largest side is 16384 * 16384 = 256 MiB, plus 64 MiB for the rest.
// AddFile applies the same cap to the input files it hashes.
constexpr std::uintmax_t kMaxFileBytes =
    static_cast<std::uintmax_t>(BakedAtlas::kMaxSide) * BakedAtlas::kMaxSide + (64u << 20);
constexpr std::uint32_t kMaxCodepoint = 0x10FFFF;
constexpr float kMaxExtent = 4.0f * BakedAtlas::kMaxFontSize;  // [px] glyph boxes and advances

// The file is a cache of this machine: values are written in the machine's own byte order.
class Writer {
public:
    // The argument's type decides how many bytes are written, so callers cast int, size_t and bool
    // values to fixed-width types that match what Reader gets.
    template <typename T>
    void Put(T value) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* p = reinterpret_cast<const char*>(&value);
        bytes_.append(p, sizeof value);
    }
    void PutBytes(const void* data, std::size_t size) {
        bytes_.append(static_cast<const char*>(data), size);
    }
    std::string& bytes() { return bytes_; }

private:
    std::string bytes_;
};

// A cursor over borrowed bytes: at_ never passes the end, so the subtraction in the bounds checks
// cannot wrap. The bytes must outlive the reader.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    template <typename T>
    bool Get(T& value) {
        if (bytes_.size() - at_ < sizeof value) return false;
        // Fields are packed without padding, so a value may sit at an unaligned address; memcpy
        // copes with that where a pointer cast would not.
        std::memcpy(&value, bytes_.data() + at_, sizeof value);
        at_ += sizeof value;
        return true;
    }
    // Both bounds are inclusive, and NaN and infinities fail. The value may already be overwritten
    // when this returns false.
    bool GetFloat(float& value, float lo, float hi) {
        return Get(value) && std::isfinite(value) && value >= lo && value <= hi;
    }
    // A count that must be at most `limit` and leave room for `each` bytes per element.
    bool GetCount(std::uint32_t& count, std::size_t limit, std::size_t each) {
        // Dividing the remaining bytes avoids overflow in count * each, and the check runs before
        // callers resize. With 410 bytes left and 41 per glyph, a count of 10 passes and 11 fails.
        return Get(count) && count <= limit && (bytes_.size() - at_) / each >= count;
    }
    bool GetBytes(std::vector<std::uint8_t>& out, std::size_t size) {
        if (bytes_.size() - at_ < size) return false;
        out.assign(bytes_.begin() + at_, bytes_.begin() + at_ + size);
        at_ += size;
        return true;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// Bytes per element as SerializeAtlas writes them: 41 for a glyph (codepoint, flag byte, nine
// floats) and 24 for a rectangle (four 16-bit values, an id, three floats). Both must follow
// changes to the fields.
constexpr std::size_t kGlyphBytes = 4 + 1 + 9 * 4;
constexpr std::size_t kRectBytes = 4 * 2 + 4 + 3 * 4;

bool ReadGlyph(Reader& in, BakedGlyph& g) {
    std::uint8_t bits = 0;
    // Only the two low bits are in use: 1 is visible, 2 is colored, 3 is both. A larger value
    // fails the read.
    if (!in.Get(g.codepoint) || g.codepoint > kMaxCodepoint || !in.Get(bits) || bits > 3)
        return false;
    g.visible = (bits & 1) != 0;
    g.colored = (bits & 2) != 0;
    return in.GetFloat(g.advanceX, 0.0f, kMaxExtent) &&
           in.GetFloat(g.x0, -kMaxExtent, kMaxExtent) &&
           in.GetFloat(g.y0, -kMaxExtent, kMaxExtent) &&
           in.GetFloat(g.x1, -kMaxExtent, kMaxExtent) &&
           in.GetFloat(g.y1, -kMaxExtent, kMaxExtent) && in.GetFloat(g.u0, 0.0f, 1.0f) &&
           in.GetFloat(g.v0, 0.0f, 1.0f) && in.GetFloat(g.u1, 0.0f, 1.0f) &&
           in.GetFloat(g.v1, 0.0f, 1.0f);
}

bool ReadFont(Reader& in, BakedFont& font) {
    std::uint32_t glyphs = 0;
    // GetFloat lets its lower bound through, so the second test is what excludes a size of exactly
    // 0.
    if (!in.GetFloat(font.size, 0.0f, BakedAtlas::kMaxFontSize) || !(font.size > 0.0f))
        return false;
    // The limit grows with the font: at 16 px, ascent and descent may lie between -64 and 64.
    const float reach = 4.0f * font.size;
    if (!in.GetFloat(font.ascent, -reach, reach) || !in.GetFloat(font.descent, -reach, reach))
        return false;
    if (!in.Get(font.fallbackChar) || !in.Get(font.ellipsisChar) || !in.Get(font.dotChar) ||
        !in.Get(font.totalSurface) || font.totalSurface < 0)
        return false;
    if (!in.GetCount(glyphs, BakedAtlas::kMaxGlyphs, kGlyphBytes)) return false;
    font.glyphs.resize(glyphs);
    for (BakedGlyph& g : font.glyphs)
        if (!ReadGlyph(in, g)) return false;
    return true;
}

bool ReadRect(Reader& in, const BakedAtlas& atlas, BakedRect& r) {
    if (!in.Get(r.width) || !in.Get(r.height) || !in.Get(r.x) || !in.Get(r.y) || !in.Get(r.glyphId))
        return false;
    // The 16-bit operands are promoted to int, so the sums cannot wrap. Touching the edge is
    // allowed: x 500 with width 12 fits an atlas 512 wide.
    if (r.x + r.width > atlas.width || r.y + r.height > atlas.height) return false;
    return in.GetFloat(r.advanceX, -kMaxExtent, kMaxExtent) &&
           in.GetFloat(r.offsetX, -kMaxExtent, kMaxExtent) &&
           in.GetFloat(r.offsetY, -kMaxExtent, kMaxExtent);
}

// Everything after the header and before the trailer; false when any value is out of its limits.
bool ReadBody(Reader& in, BakedAtlas& atlas) {
    std::int32_t width = 0, height = 0;
    if (!in.Get(width) || !in.Get(height) || width < 1 || height < 1 ||
        width > BakedAtlas::kMaxSide || height > BakedAtlas::kMaxSide)
        return false;
    atlas.width = width;
    atlas.height = height;
    if (!in.Get(atlas.flags)) return false;
    for (float& v : atlas.uvScale)
        if (!in.GetFloat(v, 0.0f, 1.0f)) return false;
    for (float& v : atlas.whitePixelUv)
        if (!in.GetFloat(v, 0.0f, 1.0f)) return false;
    std::uint32_t count = 0;
    // Each line entry is four floats, hence 16 bytes.
    if (!in.GetCount(count, BakedAtlas::kMaxLineUvs, 16)) return false;
    atlas.lineUvs.resize(count);
    for (auto& uv : atlas.lineUvs)
        for (float& v : uv)
            if (!in.GetFloat(v, 0.0f, 1.0f)) return false;
    if (!in.GetCount(count, BakedAtlas::kMaxRects, kRectBytes)) return false;
    atlas.rects.resize(count);
    for (BakedRect& r : atlas.rects)
        if (!ReadRect(in, atlas, r)) return false;
    // Needs atlas.rects already filled, so the two indices come after the rectangles in the file.
    // With no rectangles only -1 passes.
    const auto rectIndexOk = [&](std::int32_t i) {
        return i >= -1 && i < static_cast<std::int32_t>(atlas.rects.size());
    };
    if (!in.Get(atlas.cursorRect) || !in.Get(atlas.linesRect) || !rectIndexOk(atlas.cursorRect) ||
        !rectIndexOk(atlas.linesRect))
        return false;
    // Fonts vary in length, so one byte each is just a loose lower bound; kMaxFonts does the
    // limiting here.
    if (!in.GetCount(count, BakedAtlas::kMaxFonts, 1)) return false;
    atlas.fonts.resize(count);
    for (BakedFont& font : atlas.fonts)
        if (!ReadFont(in, font)) return false;
    // The pixel count is not stored but follows from width and height. AtEnd then refuses a body
    // with bytes left over.
    return in.GetBytes(atlas.alpha,
                       static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) &&
           in.AtEnd();
}

std::string SystemError(int code) {
    return std::system_category().message(code);
}

}  // namespace

// The fixed text gives every key the same starting value; 21 is its length and must follow any
// change to it.
AtlasKey::AtlasKey() : value_(XXH64("propstorm glyph atlas", 21, 0)) {}

// Each hash seeds the next, so order matters. Hashing the length first keeps "ab" then "c" apart
// from "a" then "bc".
AtlasKey& AtlasKey::Add(std::string_view bytes) {
    const std::uint64_t size = bytes.size();
    value_ = XXH64(&size, sizeof size, value_);
    value_ = XXH64(bytes.data(), bytes.size(), value_);
    return *this;
}

AtlasKey& AtlasKey::Add(std::uint64_t value) {
    value_ = XXH64(&value, sizeof value, value_);
    return *this;
}

bool AtlasKey::AddFile(const std::filesystem::path& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    std::string bytes;
    // A file that shrinks after its size was taken gives a short read, which sets the stream's
    // fail state and is caught below.
    if (!ec && in && size <= kMaxFileBytes) {
        bytes.resize(static_cast<std::size_t>(size));
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    if (ec || !in || size > kMaxFileBytes) {
        // The key stays well defined without the file, and it changes once the file becomes
        // readable, so an atlas baked without it is no longer matched.
        Add(std::string_view("unreadable file"));
        return false;
    }
    Add(bytes);
    return true;
}

std::string SerializeAtlas(std::uint64_t key, const BakedAtlas& atlas) {
    Writer out;
    out.PutBytes(kMagic, sizeof kMagic);
    out.Put(kVersion);
    out.Put(key);
    out.Put(static_cast<std::int32_t>(atlas.width));
    out.Put(static_cast<std::int32_t>(atlas.height));
    out.Put(atlas.flags);
    for (float v : atlas.uvScale) out.Put(v);
    for (float v : atlas.whitePixelUv) out.Put(v);
    out.Put(static_cast<std::uint32_t>(atlas.lineUvs.size()));
    for (const auto& uv : atlas.lineUvs)
        for (float v : uv) out.Put(v);
    out.Put(static_cast<std::uint32_t>(atlas.rects.size()));
    for (const BakedRect& r : atlas.rects) {
        out.Put(r.width), out.Put(r.height), out.Put(r.x), out.Put(r.y), out.Put(r.glyphId);
        out.Put(r.advanceX), out.Put(r.offsetX), out.Put(r.offsetY);
    }
    out.Put(atlas.cursorRect);
    out.Put(atlas.linesRect);
    out.Put(static_cast<std::uint32_t>(atlas.fonts.size()));
    for (const BakedFont& font : atlas.fonts) {
        out.Put(font.size), out.Put(font.ascent), out.Put(font.descent);
        out.Put(font.fallbackChar), out.Put(font.ellipsisChar), out.Put(font.dotChar);
        out.Put(font.totalSurface);
        out.Put(static_cast<std::uint32_t>(font.glyphs.size()));
        for (const BakedGlyph& g : font.glyphs) {
            out.Put(g.codepoint);
            // Packs both flags into the byte that ReadGlyph unpacks: visible adds 1, colored adds
            // 2.
            out.Put(static_cast<std::uint8_t>((g.visible ? 1 : 0) | (g.colored ? 2 : 0)));
            for (float v : {g.advanceX, g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1}) out.Put(v);
        }
    }
    out.PutBytes(atlas.alpha.data(), atlas.alpha.size());
    // Taken before the sum itself is appended, so it covers header and body; ParseAtlas hashes the
    // same range with the same seed.
    const std::uint64_t sum = XXH64(out.bytes().data(), out.bytes().size(), 0);
    out.Put(sum);
    return std::move(out.bytes());
}

tl::expected<BakedAtlas, std::string> ParseAtlas(std::string_view bytes, std::uint64_t key) {
    // Tested before the length, so a short file of another kind is named as such; fewer than four
    // bytes count as truncated.
    if (bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return tl::unexpected(std::string("it is not a glyph atlas file"));
    if (bytes.size() < kHeaderBytes + kTrailerBytes)
        return tl::unexpected(std::string("it is truncated"));
    std::uint32_t version = 0;
    std::uint64_t storedKey = 0, storedSum = 0;
    std::memcpy(&version, bytes.data() + 4, sizeof version);
    std::memcpy(&storedKey, bytes.data() + 8, sizeof storedKey);
    std::memcpy(&storedSum, bytes.data() + bytes.size() - kTrailerBytes, sizeof storedSum);
    // Checked ahead of the checksum, so a file of another format version is reported by its
    // version.
    if (version != kVersion)
        return tl::unexpected("it has format version " + std::to_string(version) + ", not " +
                              std::to_string(kVersion));
    if (XXH64(bytes.data(), bytes.size() - kTrailerBytes, 0) != storedSum)
        return tl::unexpected(std::string("it is damaged or truncated (checksum)"));
    if (storedKey != key)
        return tl::unexpected(std::string("it was baked from other fonts, sizes or texts"));
    BakedAtlas atlas;
    // The reader gets the body alone, without header and trailer, which is what makes AtEnd
    // meaningful in ReadBody.
    Reader in(bytes.substr(kHeaderBytes, bytes.size() - kHeaderBytes - kTrailerBytes));
    if (!ReadBody(in, atlas))
        return tl::unexpected(std::string("a value in it is out of its limits"));
    return atlas;
}

tl::expected<BakedAtlas, AtlasCacheMiss> GlyphAtlasCache::Load(std::uint64_t key) const {
    std::error_code ec;
    const bool exists = std::filesystem::exists(file_, ec);
    // Only a clean "does not exist" is marked absent; a failed lookup goes on to be reported with
    // the system's message.
    if (!exists && !ec)
        return tl::unexpected(
            AtlasCacheMiss{.absent = true, .reason = file_.string() + ": no file"});
    // An error from exists must survive to the next line, so file_size, which would reset ec, is
    // skipped in that case.
    const std::uintmax_t size = ec ? 0 : std::filesystem::file_size(file_, ec);
    if (ec) return tl::unexpected(AtlasCacheMiss{.reason = file_.string() + ": " + ec.message()});
    if (size > kMaxFileBytes)
        return tl::unexpected(
            AtlasCacheMiss{.reason = file_.string() + ": it is too large to be an atlas"});
    std::ifstream in(file_, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        return tl::unexpected(AtlasCacheMiss{.reason = file_.string() + ": it cannot be read"});
    auto atlas = ParseAtlas(bytes, key);
    if (!atlas)
        return tl::unexpected(AtlasCacheMiss{.reason = file_.string() + ": " + atlas.error()});
    return std::move(*atlas);
}

tl::expected<void, std::string> GlyphAtlasCache::Store(std::uint64_t key,
                                                       const BakedAtlas& atlas) const {
    const std::filesystem::path folder = file_.parent_path();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (ec) return tl::unexpected(folder.string() + ": " + ec.message());
    // The temporary file shares the target's folder because rename cannot move a file across file
    // systems. mkstemp replaces the X's in place, so temp then holds the real name.
    std::string temp = (folder / (file_.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(temp.data());
    if (fd < 0) return tl::unexpected(folder.string() + ": " + SystemError(errno));
    const std::string bytes = SerializeAtlas(key, atlas);
    std::size_t written = 0;
    int error = 0;
    while (written < bytes.size()) {
        // write may take only part of the data, so the loop continues from what was accepted and
        // repeats a call interrupted by a signal.
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A result of 0 sets no errno, so a full disk is reported in its place to end the loop
            // with an error.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // Closes even after a failed write, and keeps the first error. Some file systems report a
    // write failure only here, so the rename has to wait for it.
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temp.c_str(), file_.c_str()) != 0) error = errno;
    if (error != 0) {
        // The cause is already saved in error, since unlink may change errno.
        unlink(temp.c_str());
        return tl::unexpected(file_.string() + ": " + SystemError(error));
    }
    return {};
}

}  // namespace ps
