// Ease curves for tweens: a closed set of named curves mapping normalised time 0..1 to progress.
// Life cycle: stateless; Evaluate may be called at any time, including during static start-up.
// Threading: pure functions, safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ps {

enum class Ease : std::uint8_t {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// Progress of `ease` at normalised time `t01`. Times at or below 0 (and NaN) give exactly 0,
// times at or above 1 give exactly 1. Between the ends the curve may leave 0..1 (Back, Elastic).
// Each curve is tweeny's, rescaled by its own end values so that it meets 0 and 1 without a jump
// (tweeny's exponential curves stop 2^-10 short of their ends).
float Evaluate(Ease ease, float t01);

// Data names of the curves ("Linear", "InSine", "OutBack", ...), for configs loaded from JSON.
std::string_view EaseName(Ease ease);
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace ps
