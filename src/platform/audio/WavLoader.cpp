/*
 * Turns WAV data into an AudioClip of interleaved 16-bit samples. LoadWav reads the whole file
 * into memory and passes it to ParseWav, which checks the RIFF header and walks the chunks until
 * it reaches the sample data. The format chunk has to come first, because its bit depth and block
 * align decide how the data is decoded. The first problem ends parsing with a message that starts
 * with the source name.
 */
#include "platform/audio/WavLoader.h"

#include <fmt/format.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace ps {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Assembles little-endian values byte by byte, independent of host byte order and alignment: 0x44
// 0xAC becomes 0xAC44, or 44100.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct Format {
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t blockAlign = 0;
};

// Checks a "fmt " chunk; returns an error message or "".
std::string ReadFormat(const std::uint8_t* p, std::uint32_t size, Format& out) {
    // ParseWav has checked that the chunk's declared size is present, so 16 bytes cover the reads
    // below up to p + 15.
    if (size < 16) return "fmt chunk is too short";
    std::uint16_t tag = U16(p);
    out.channels = U16(p + 2);
    out.sampleRate = U32(p + 4);
    out.blockAlign = U16(p + 12);
    out.bitsPerSample = U16(p + 14);
    if (tag == kFormatExtensible) {
        if (size < 40) return "extensible fmt chunk is too short";
        tag = U16(p + 24);  // first two bytes of the sub-format GUID carry the format tag
    }
    if (tag != kFormatPcm) return fmt::format("format {} is not PCM", tag);
    if (out.channels != 1 && out.channels != 2)
        return fmt::format("{} channels (only mono and stereo load)", out.channels);
    if (out.bitsPerSample != 8 && out.bitsPerSample != 16)
        return fmt::format("{}-bit samples (only 8 and 16 load)", out.bitsPerSample);
    if (out.sampleRate < 1000 || out.sampleRate > 192000)
        return fmt::format("sample rate {} is outside [1000, 192000]", out.sampleRate);
    // For 16-bit stereo this expects 2 * 16 / 8 = 4. With the channel and bit checks above it also
    // ensures a non-zero block align, which ParseWav divides by.
    if (out.blockAlign != out.channels * out.bitsPerSample / 8)
        return fmt::format("block align {} does not match {} channels of {} bits", out.blockAlign,
                           out.channels, out.bitsPerSample);
    return {};
}

}  // namespace

tl::expected<AudioClip, std::string> ParseWav(std::span<const std::uint8_t> bytes,
                                              const std::string& source, const std::string& name) {
    auto fail = [&](const std::string& what) { return tl::unexpected(source + ": " + what); };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");

    Format format;
    bool haveFormat = false;
    std::size_t pos = 12;
    // Fewer than 8 bytes left cannot hold a chunk header and are ignored; the condition also keeps
    // the subtraction for available from wrapping.
    while (pos + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + pos;
        const std::uint32_t size = U32(chunk + 4);
        const std::size_t available = bytes.size() - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size > available) return fail("truncated fmt chunk");
            const std::string e = ReadFormat(chunk + 8, size, format);
            if (!e.empty()) return fail(e);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return fail("data chunk before the fmt chunk");
            if (size > available)
                return fail(fmt::format("truncated: the data chunk declares {} bytes, {} are present",
                                        size, available));
            // Whole frames keep the sample count divisible by the channel count, as
            // SoundManager::AddClip demands. For 16-bit stereo, 10 bytes leave a remainder of 2
            // and fail.
            if (size % format.blockAlign != 0)
                return fail(fmt::format("data size {} is not a whole number of frames", size));
            AudioClip clip;
            clip.name = name;
            clip.sampleRate = static_cast<int>(format.sampleRate);
            clip.channels = format.channels;
            const std::uint8_t* data = chunk + 8;
            // 8-bit WAV samples are unsigned around 128, so 0 maps to -32768, 128 to 0 and 255 to
            // 32512.
            if (format.bitsPerSample == 8) {
                clip.samples.resize(size);
                for (std::uint32_t i = 0; i < size; ++i)
                    clip.samples[i] = static_cast<std::int16_t>((static_cast<int>(data[i]) - 128) * 256);
            } else {
                clip.samples.resize(size / 2);
                for (std::uint32_t i = 0; i < size / 2; ++i)
                    clip.samples[i] = static_cast<std::int16_t>(U16(data + 2 * i));
            }
            // A data chunk of size 0 passes the frame check above and is caught here.
            if (clip.samples.empty()) return fail("no audio frames");
            return clip;
        }
        // A chunk of 5 bytes advances by 8 + 5 + 1 = 14; without the pad byte the next header
        // would be read one byte early.
        pos += 8 + static_cast<std::size_t>(size) + (size & 1u);  // chunks are padded to even sizes
    }
    return fail(haveFormat ? "no data chunk" : "no fmt chunk");
}

tl::expected<AudioClip, std::string> LoadWav(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return tl::unexpected(file.string() + ": cannot open the file");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    return ParseWav(bytes, file.string(), file.stem().string());
}

}  // namespace ps
