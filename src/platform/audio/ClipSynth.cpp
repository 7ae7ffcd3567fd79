/*
 * Renders a recipe by adding its layers into one float buffer, then filtering the mix, folding a
 * loop's tail over its head, and converting to 16 bits. The layers draw from one random generator
 * in recipe order, so adding, removing or reordering a layer can change the noise of those after
 * it.
 */
#include "platform/audio/ClipSynth.h"

#include <pcg_random.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ps {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Uniform in [-1, 1) from the top 24 bits: the same on every standard library.
float NoiseSample(pcg32& rng) {
    // 24 bits fit a float exactly: 0 gives -1, 8388608 gives 0, and the largest value stays just
    // below 1.
    const std::uint32_t bits = rng() >> 8;
    return static_cast<float>(bits) * (2.0f / 16777216.0f) - 1.0f;
}

// Oscillator value at phase in [0, 1).
float Oscillator(Waveform wave, double phase) {
    switch (wave) {
        case Waveform::Sine: return static_cast<float>(std::sin(kTwoPi * phase));
        case Waveform::Square: return phase < 0.5 ? 1.0f : -1.0f;
        case Waveform::Saw: return static_cast<float>(2.0 * phase - 1.0);
        case Waveform::Triangle: return static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
        // RenderLayer makes noise itself, because it needs a generator and a held value.
        case Waveform::Noise: break;
    }
    return 0.0f;
}

float EnvelopeAt(const Envelope& e, float t, float length) {
    float level = e.sustain;
    if (t < e.attack) {
        level = t / e.attack;
    } else if (t < e.attack + e.decay) {
        level = 1.0f - (1.0f - e.sustain) * (t - e.attack) / e.decay;
    }
    // Multiplies the level, so a release that overlaps the attack or decay scales it without a
    // jump.
    if (e.release > 0.0f && t > length - e.release) level *= std::max(0.0f, (length - t) / e.release);
    return level;
}

// Coefficient of y += a * (x - y) for a cut-off frequency.
float OnePoleCoefficient(float cutoff) {
    // 1000 Hz gives about 0.13; higher cut-offs approach 1, which lets the input through.
    return 1.0f - static_cast<float>(std::exp(-kTwoPi * cutoff / kSynthSampleRate));
}

// Adds one layer into `mix`, which starts at frame 0 of the clip.
void RenderLayer(const RecipeLayer& layer, pcg32& rng, std::vector<float>& mix) {
    const auto first = static_cast<std::size_t>(std::lround(layer.start * kSynthSampleRate));
    const auto frames = static_cast<std::size_t>(std::lround(layer.duration * kSynthSampleRate));
    const float lowpassA = layer.lowpass > 0.0f ? OnePoleCoefficient(layer.lowpass) : 1.0f;
    const float endFrequency = layer.sweepTo >= 0.0f ? layer.sweepTo : layer.frequency;
    double phase = 0.0;
    // Drawn for pitched layers too, so each layer advances the shared generator at least once.
    float held = NoiseSample(rng);
    float filtered = 0.0f;
    // Start and duration are rounded separately, so their sum can pass the buffer's end; the
    // second test stops there.
    for (std::size_t i = 0; i < frames && first + i < mix.size(); ++i) {
        const float t = static_cast<float>(i) / kSynthSampleRate;
        const float progress = frames > 1 ? static_cast<float>(i) / (frames - 1) : 0.0f;
        const float frequency = layer.frequency + (endFrequency - layer.frequency) * progress;
        float value = 0.0f;
        if (layer.wave == Waveform::Noise) {
            if (frequency <= 0.0f) {
                held = NoiseSample(rng);
            } else {
                // At 11025 Hz the phase grows by 0.25 a frame, so a new value is drawn every
                // fourth frame.
                phase += frequency / kSynthSampleRate;
                if (phase >= 1.0) {
                    phase -= std::floor(phase);
                    held = NoiseSample(rng);
                }
            }
            value = held;
        } else {
            value = Oscillator(layer.wave, phase);
            phase += frequency / kSynthSampleRate;
            phase -= std::floor(phase);
        }
        filtered += lowpassA * (value - filtered);
        float gain = layer.volume * EnvelopeAt(layer.envelope, t, layer.duration);
        // The factor starts at 1 and dips to 1 - depth: a depth of 0.4 swings between 1 and 0.6.
        if (layer.tremoloRate > 0.0f)
            gain *= 1.0f - layer.tremoloDepth * 0.5f *
                               (1.0f - static_cast<float>(std::cos(kTwoPi * layer.tremoloRate * t)));
        mix[first + i] += filtered * gain;
    }
}

}  // namespace

AudioClip SynthesizeClip(const ClipRecipe& recipe, const std::string& name) {
    const auto frames = static_cast<std::size_t>(std::lround(recipe.duration * kSynthSampleRate));
    // A loop renders a little past its end and folds that tail over its head, so the last frame
    // runs straight into the first.
    const std::size_t seam = recipe.loop ? std::min<std::size_t>(frames / 4, kSynthSampleRate / 20) : 0;
    // A 1 s loop has 44100 frames and a seam of 2205 (50 ms); loops under 0.2 s use a quarter of
    // their length.
    std::vector<float> mix(frames + seam, 0.0f);

    pcg32 rng(recipe.seed);
    for (const RecipeLayer& layer : recipe.layers) {
        RecipeLayer stretched = layer;
        if (seam > 0 && layer.start + layer.duration >= recipe.duration - 1e-4f)
            stretched.duration += static_cast<float>(seam) / kSynthSampleRate;
        RenderLayer(stretched, rng, mix);
    }

    if (recipe.lowpass > 0.0f) {
        const float a = OnePoleCoefficient(recipe.lowpass);
        float y = 0.0f;
        // Runs over the tail as well, before the fold, so the filter's state carries on smoothly
        // past the loop point.
        for (float& x : mix) x = y += a * (x - y);
    }
    for (std::size_t i = 0; i < seam; ++i) {
        // At i = 0 only the tail counts, so the first frame is the one that followed the last.
        const float w = static_cast<float>(i) / seam;
        mix[i] = mix[i] * w + mix[frames + i] * (1.0f - w);
    }

    AudioClip clip;
    clip.name = name;
    clip.sampleRate = kSynthSampleRate;
    clip.channels = 1;
    clip.loopable = recipe.loop;
    clip.samples.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        // Summed layers can exceed 1; without the clamp the 16-bit conversion would overflow.
        const float v = std::clamp(mix[i] * recipe.volume, -1.0f, 1.0f);
        clip.samples[i] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
    }
    return clip;
}

}  // namespace ps
