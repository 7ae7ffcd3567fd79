// Renders a ClipRecipe into a mono 16-bit clip at 44100 Hz: oscillator layers, sweep, ADSR,
// tremolo, one-pole low-pass, and a cross-faded seam for loops.
// Pure function: the same recipe gives the same samples on every platform (noise comes from
// pcg32 with our own float mapping). Safe to call from any thread.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/ClipRecipe.h"

#include <string>

namespace ps {

inline constexpr int kSynthSampleRate = 44100;

AudioClip SynthesizeClip(const ClipRecipe& recipe, const std::string& name);

}  // namespace ps
