// Reads RIFF/WAVE files holding PCM audio: 8-bit unsigned or 16-bit signed, mono or stereo,
// plain or WAVE_FORMAT_EXTENSIBLE headers. 8-bit data is widened to 16 bits; stereo is kept
// (the sound manager downmixes it when a stereo clip is played at a position).
// Pure functions, safe on any thread. Every failure is a message naming the file.
#pragma once

#include "platform/audio/AudioClip.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace ps {

// `source` names the data in error messages; the clip is called `name`.
tl::expected<AudioClip, std::string> ParseWav(std::span<const std::uint8_t> bytes,
                                              const std::string& source, const std::string& name);
// Loads a file; the clip is named after the file's stem ("sounds/coin.wav" → "coin").
tl::expected<AudioClip, std::string> LoadWav(const std::filesystem::path& file);

}  // namespace ps
