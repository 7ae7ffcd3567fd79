/*
 * Starts tweens that write straight into UI component fields. Each helper checks its end value
 * when called, while the getter reads the start value once the tween begins. The callbacks hold
 * plain references to the component, so Finish must set it as the tween's target: that ties the
 * tween's life to the component's.
 */
#include "platform/ui/UiTweens.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/Log.h"
#include "platform/tween/TweenService.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiGroup.h"

namespace ps {

namespace {

// Clamps a finite end value to 0..1, so 1.5 becomes 1. NaN and infinities are logged and give the
// current value as it stands, unclamped.
float Checked(float end, float current, const char* what) {
    if (std::isfinite(end)) return std::clamp(end, 0.0f, 1.0f);
    log::Error("UI tween: the target {} is not a number; keeping {}", what, current);
    return current;
}

TweenHandle Finish(TweenHandle handle, const Component* target, bool realTime) {
    handle.SetTarget(target).SetRealTime(realTime);
    return handle;
}

}  // namespace

TweenHandle FadeGroup(TweenService& tweens, UiGroup& group, float alpha, float duration,
                      bool realTime) {
    const float end = Checked(alpha, group.alpha, "alpha");
    return Finish(tweens.TweenFloat([&group] { return group.alpha; },
                                    [&group](float v) { group.alpha = v; }, end, duration),
                  &group, realTime);
}

TweenHandle FadeLabel(TweenService& tweens, Label& label, float alpha, float duration,
                      bool realTime) {
    const float end = Checked(alpha, label.color.a, "alpha");
    return Finish(tweens.TweenFloat([&label] { return label.color.a; },
                                    [&label](float v) { label.color.a = v; }, end, duration),
                  &label, realTime);
}

TweenHandle TweenLabelColor(TweenService& tweens, Label& label, const Color& color, float duration,
                            bool realTime) {
    // Shared by both callbacks: the getter stores the start colour and the setter reads it on
    // later updates. The shared pointer keeps it alive after this function returns.
    struct Span {
        Color from{1.0f}, to{1.0f};
    };
    auto span = std::make_shared<Span>();
    span->to = color;
    // Each channel is checked separately, so one bad channel keeps its current value while the
    // other three still move.
    for (int i = 0; i < 4; ++i) span->to[i] = Checked(color[i], label.color[i], "colour");
    // The tween runs a 0..1 blend; the start colour is read when it begins, like a float tween.
    return Finish(tweens.TweenFloat(
                      [&label, span] {
                          span->from = label.color;
                          // The tweened number is the blend, not a colour: a channel going from 1
                          // to 0 stands at 0.75 when the blend is 0.25.
                          return 0.0f;
                      },
                      [&label, span](float t) { label.color = glm::mix(span->from, span->to, t); },
                      1.0f, duration),
                  &label, realTime);
}

TweenHandle TweenFill(TweenService& tweens, Image& image, float fillAmount, float duration,
                      bool realTime) {
    const float end = Checked(fillAmount, image.fillAmount, "fill amount");
    return Finish(tweens.TweenFloat([&image] { return image.fillAmount; },
                                    [&image](float v) { image.fillAmount = v; }, end, duration),
                  &image, realTime);
}

}  // namespace ps
