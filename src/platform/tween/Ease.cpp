/*
 * Turns a curve and a normalised time into progress by running tweeny's curve from 0 to 1 and
 * stretching the result to meet both ends exactly. Evaluate answers the ends itself; for times in
 * between it runs Raw and corrects the value with a table that BuildRanges fills once by sampling
 * the curves at 0 and 1. That table and the name table are indexed by the numeric value of Ease,
 * so a new curve needs a case in Raw and a name at its enum position.
 */
#include "platform/tween/Ease.h"

#include <tweeny/tweeny.h>

#include <array>

namespace ps {
namespace {

using E = tweeny::easing;

// tweeny's raw curve, start 0 and end 1.
float Raw(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear: return E::linear.run(t, 0.0f, 1.0f);
        case Ease::InSine: return E::sinusoidalIn.run(t, 0.0f, 1.0f);
        case Ease::OutSine: return E::sinusoidalOut.run(t, 0.0f, 1.0f);
        case Ease::InOutSine: return E::sinusoidalInOut.run(t, 0.0f, 1.0f);
        case Ease::InQuad: return E::quadraticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuad: return E::quadraticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuad: return E::quadraticInOut.run(t, 0.0f, 1.0f);
        case Ease::InCubic: return E::cubicIn.run(t, 0.0f, 1.0f);
        case Ease::OutCubic: return E::cubicOut.run(t, 0.0f, 1.0f);
        case Ease::InOutCubic: return E::cubicInOut.run(t, 0.0f, 1.0f);
        case Ease::InQuart: return E::quarticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuart: return E::quarticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuart: return E::quarticInOut.run(t, 0.0f, 1.0f);
        case Ease::InQuint: return E::quinticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuint: return E::quinticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuint: return E::quinticInOut.run(t, 0.0f, 1.0f);
        case Ease::InExpo: return E::exponentialIn.run(t, 0.0f, 1.0f);
        case Ease::OutExpo: return E::exponentialOut.run(t, 0.0f, 1.0f);
        case Ease::InOutExpo: return E::exponentialInOut.run(t, 0.0f, 1.0f);
        case Ease::InCirc: return E::circularIn.run(t, 0.0f, 1.0f);
        case Ease::OutCirc: return E::circularOut.run(t, 0.0f, 1.0f);
        case Ease::InOutCirc: return E::circularInOut.run(t, 0.0f, 1.0f);
        case Ease::InBack: return E::backIn.run(t, 0.0f, 1.0f);
        case Ease::OutBack: return E::backOut.run(t, 0.0f, 1.0f);
        case Ease::InOutBack: return E::backInOut.run(t, 0.0f, 1.0f);
        case Ease::InElastic: return E::elasticIn.run(t, 0.0f, 1.0f);
        case Ease::OutElastic: return E::elasticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutElastic: return E::elasticInOut.run(t, 0.0f, 1.0f);
        case Ease::InBounce: return E::bounceIn.run(t, 0.0f, 1.0f);
        case Ease::OutBounce: return E::bounceOut.run(t, 0.0f, 1.0f);
        case Ease::InOutBounce: return E::bounceInOut.run(t, 0.0f, 1.0f);
    }
    // Reached only when `ease` holds none of the named values; the time comes back unchanged, as a
    // straight line.
    return t;
}

// Each raw curve's values at 0 and 1, so Evaluate can map them exactly onto 0 and 1. For most
// curves this is the identity (offset 0, scale 1), which leaves their values bit-for-bit as is.
struct CurveRange {
    float offset = 0.0f;
    float scale = 1.0f;
};

std::array<CurveRange, kEaseCount> BuildRanges() {
    std::array<CurveRange, kEaseCount> ranges{};
    for (int i = 0; i < kEaseCount; ++i) {
        const Ease ease = static_cast<Ease>(i);
        const float at0 = Raw(ease, 0.0f);
        const float at1 = Raw(ease, 1.0f);
        // Only curves that miss an end get their own entry. Raw ends of 0 and 0.75, say, would
        // store offset 0 and scale 1.3333, and a raw 0.375 would then come out as 0.5.
        if (at0 != 0.0f || at1 != 1.0f) ranges[i] = {at0, 1.0f / (at1 - at0)};
    }
    return ranges;
}

// Same order as the enum, since both lookups go by position. EaseField.h spells the same names for
// scene and prefab files, so a rename has to be made in both.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};

}  // namespace

float Evaluate(Ease ease, float t01) {
    if (!(t01 > 0.0f)) return 0.0f;  // also catches NaN
    if (t01 >= 1.0f) return 1.0f;
    // Filled by the first call that gets this far; the language makes concurrent first calls wait
    // for it, and being local it does not depend on the start-up order of other files.
    static const std::array<CurveRange, kEaseCount> ranges = BuildRanges();
    const CurveRange& r = ranges[static_cast<int>(ease)];
    const float raw = Raw(ease, t01);
    if (r.offset == 0.0f && r.scale == 1.0f) return raw;
    return (raw - r.offset) * r.scale;
}

// Does no range check: `ease` must be one of the named values.
std::string_view EaseName(Ease ease) { return kNames[static_cast<int>(ease)]; }

// Compares the exact spelling, case included: "InSine" is found, "insine" gives nullopt.
std::optional<Ease> EaseFromName(std::string_view name) {
    for (int i = 0; i < kEaseCount; ++i) {
        if (kNames[i] == name) return static_cast<Ease>(i);
    }
    return std::nullopt;
}

}  // namespace ps
