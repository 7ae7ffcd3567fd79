// Tween helpers for UI fades and fills, run by the engine's TweenService. Each tween starts from
// the value found when it begins (on the next tween update), targets the component (so
// TweenService::KillTarget(&component) stops it, and destroying the component kills it), and
// runs in game time unless realTime is set (then it also runs while the game is paused).
// A NaN end value is logged and replaced by the current value. Main thread only.
#pragma once

#include "platform/core/Math.h"
#include "platform/tween/TweenHandle.h"

namespace ps {

class TweenService;
class UiGroup;
class Label;
class Image;

TweenHandle FadeGroup(TweenService& tweens, UiGroup& group, float alpha, float duration,
                      bool realTime = false);
// Only the alpha of the label's colour moves.
TweenHandle FadeLabel(TweenService& tweens, Label& label, float alpha, float duration,
                      bool realTime = false);
TweenHandle TweenLabelColor(TweenService& tweens, Label& label, const Color& color, float duration,
                            bool realTime = false);
TweenHandle TweenFill(TweenService& tweens, Image& image, float fillAmount, float duration,
                      bool realTime = false);

}  // namespace ps
