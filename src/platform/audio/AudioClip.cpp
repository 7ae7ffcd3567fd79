/*
 * Measures a clip's length and loudest sample, and folds stereo into mono without changing the
 * source clip.
 */
#include "platform/audio/AudioClip.h"

#include <cstdlib>

namespace ps {

float AudioClip::Duration() const {
    if (sampleRate <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(FrameCount()) / sampleRate);
}

int AudioClip::Peak() const {
    int peak = 0;
    for (const std::int16_t s : samples) {
        // Widened first because -32768 has no positive 16-bit counterpart; the peak can thus be
        // 32768.
        const int magnitude = std::abs(static_cast<int>(s));
        if (magnitude > peak) peak = magnitude;
    }
    return peak;
}

AudioClip AudioClip::DownmixedToMono() const {
    if (channels != 2) return *this;
    AudioClip mono;
    mono.name = name;
    mono.sampleRate = sampleRate;
    mono.channels = 1;
    mono.loopable = loopable;
    const std::size_t frames = FrameCount();
    mono.samples.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const int sum = static_cast<int>(samples[2 * i]) + static_cast<int>(samples[2 * i + 1]);
        // Halving the int sum always fits 16 bits and rounds toward zero: -3 gives -1.
        mono.samples[i] = static_cast<std::int16_t>(sum / 2);
    }
    return mono;
}

}  // namespace ps
