// Helpers for the audio tests: made-up clips, a scratch directory and WAV bytes.
#pragma once

#include "platform/audio/AudioClip.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace ps::test {

// A mono 440 Hz tone lasting `seconds`.
inline AudioClip ToneClip(const std::string& name, float seconds, int sampleRate = 44100) {
    AudioClip clip;
    clip.name = name;
    clip.sampleRate = sampleRate;
    // Rounding gives the intended frame count even when the float product is slightly off: 0.2 s
    // at 44100 Hz is 8820 frames.
    const auto frames = static_cast<std::size_t>(std::lround(seconds * sampleRate));
    for (std::size_t i = 0; i < frames; ++i)
        clip.samples.push_back(static_cast<std::int16_t>(
            12000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * static_cast<double>(i) / sampleRate)));
    return clip;
}

// A fresh directory under the system temp dir, removed afterwards.
class ScratchDir {
public:
    // The process id keeps parallel test processes apart. Within one process, a second directory
    // with the same tag would wipe the first, so tags must differ while both are alive.
    explicit ScratchDir(const std::string& tag)
        : path_(std::filesystem::temp_directory_path() /
                ("propstorm-" + tag + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
        const auto file = path_ / name;
        // The temporary stream closes here, so the file is complete before its path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

private:
    std::filesystem::path path_;
};

// Bytes of a canonical PCM WAV file.
inline std::string WavBytes(int channels, int bits, int sampleRate, const std::vector<std::uint8_t>& data) {
    std::string out;
    // WAV fields are little-endian, so the low byte goes first whatever the host's order.
    auto u16 = [&](unsigned v) { out += char(v & 0xff); out += char((v >> 8) & 0xff); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xffff); u16(v >> 16); };
    const unsigned blockAlign = channels * bits / 8;
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36.
    u32(static_cast<std::uint32_t>(36 + data.size()));
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(channels);
    u32(sampleRate);
    u32(sampleRate * blockAlign);
    u16(blockAlign);
    u16(bits);
    out += "data";
    u32(static_cast<std::uint32_t>(data.size()));
    out.append(data.begin(), data.end());
    return out;
}

}  // namespace ps::test
