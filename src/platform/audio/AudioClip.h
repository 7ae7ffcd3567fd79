// A decoded sound: 16-bit PCM samples (interleaved when stereo) with their rate and channel count.
// Life cycle: built by the synthesiser or the WAV loader, then owned by the sound manager, which
// uploads it to its backend once. Plain value type; no threading of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ps {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;              // frames per second [Limit: 1000..192000]
    int channels = 1;                    // 1 = mono, 2 = stereo (interleaved L, R)
    std::vector<std::int16_t> samples;   // channels × FrameCount() values
    bool loopable = false;               // made to loop seamlessly (recipes with "loop": true)

    std::size_t FrameCount() const { return channels > 0 ? samples.size() / channels : 0; }
    // Length in seconds at pitch 1.
    float Duration() const;
    // Largest absolute sample, 0..32768; 0 means silence.
    int Peak() const;
    // The same clip with stereo frames averaged to one channel (mono clips are copied as is).
    AudioClip DownmixedToMono() const;
};

}  // namespace ps
