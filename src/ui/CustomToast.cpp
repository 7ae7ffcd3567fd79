/*
 * Runs a message strip through the tween service. Show cancels the previous run, resets the group,
 * writes the text and queues fade in, hold and fade out as one sequence. That sequence has the
 * component itself as its target, which is how the next Show finds and stops it.
 */
#include "ui/CustomToast.h"

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/tween/TweenService.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTweens.h"

namespace ps {

void CustomToast::Reflect(TypeBuilder<CustomToast>& t) {
    t.Field("canvasGroup", &CustomToast::canvasGroup);
    t.Field("text", &CustomToast::text);
    t.Field("showTime", &CustomToast::showTime).AtLeast(0).AtMost(limits::kDuration);
    t.Field("animaTime", &CustomToast::animaTime).AtLeast(0).AtMost(limits::kDuration);
}

void CustomToast::onBegin() {
    if (UiGroup* group = canvasGroup.get()) group->alpha = 0.0f;
}

void CustomToast::Show(const std::string& message) {
    TweenService& tweens = engine().tweens();
    tweens.KillTarget(this, /*complete=*/false);
    UiGroup* group = canvasGroup.get();
    if (!group) {
        log::Error("CustomToast '{}': canvasGroup is not set; '{}' is not shown", object().name(),
                   message);
        return;
    }
    // A killed sequence can leave the group half faded, say at 0.6; starting from 0 gives every
    // message the full fade in.
    group->alpha = 0.0f;
    // A missing label does not stop the toast: the strip still fades in and out.
    if (Label* label = text.get()) label->text = message;

    SequenceHandle sequence = tweens.CreateSequence();
    sequence.Append(FadeGroup(tweens, *group, 1.0f, animaTime, /*realTime=*/true))
        .AppendInterval(showTime)
        .Append(FadeGroup(tweens, *group, 0.0f, animaTime, /*realTime=*/true))
        .SetRealTime(true)
        .SetTarget(this);

    if (RectTransform* rect = GetComponent<RectTransform>()) LayoutRebuilder::ForceRebuild(*rect);
}

}  // namespace ps
