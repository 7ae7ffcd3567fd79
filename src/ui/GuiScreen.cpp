/*
 * Drives a screen between shown and hidden. Show and Hide start a tween through Fade, and its
 * completion calls OnShow or OnHide, which set the final state; HideNow skips the tween and goes
 * straight to OnHide. Running tweens are kept in fades_ so that HideNow and onDestroyed can stop
 * them.
 */
#include "ui/GuiScreen.h"

#include <algorithm>

#include "platform/audio/SoundSystem.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/tween/TweenService.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiTweens.h"

namespace ps {

void GuiScreen::Show() {
    object().SetActive(true);
    // Input stays off until OnShow turns it on, so a click during the fade in cannot hit a button.
    if (_canvasGroup) _canvasGroup->catchesInput = false;
    Fade(1.0f, &GuiScreen::OnShow);
}

void GuiScreen::Hide() {
    Fade(0.0f, &GuiScreen::OnHide);
}

void GuiScreen::HideNow() {
    // A fade in left running would raise the opacity again and end in OnShow.
    for (TweenHandle& fade : fades_) fade.Kill();
    fades_.clear();
    OnHide();
}

void GuiScreen::OnShow() {
    if (_canvasGroup) {
        _canvasGroup->alpha = 1.0f;
        _canvasGroup->catchesInput = true;
    }
    if (!_appearSound.empty())
        SoundOf(engine()).Play(
            _appearSound, PlayParams{.volume = 1.0f, .loop = false, .category = SoundCategory::UI});
}

void GuiScreen::OnHide() {
    if (_canvasGroup) _canvasGroup->alpha = 0.0f;
    object().SetActive(false);
    if (_canvasGroup) _canvasGroup->catchesInput = false;
}

void GuiScreen::Fade(float alpha, void (GuiScreen::*done)()) {
    if (!_canvasGroup) {
        // Without a group there is nothing to fade: the screen switches at once.
        log::Error("GuiScreen '{}': _canvasGroup is not set; switching without a fade",
                   object().name());
        (this->*done)();
        return;
    }
    // Finished handles are dropped here, so the list does not grow with every show and hide.
    std::erase_if(fades_, [](const TweenHandle& h) { return !h.IsActive(); });
    TweenHandle fade =
        FadeGroup(engine().tweens(), *_canvasGroup, alpha, _animDuration, /*realTime=*/true);
    fade.OnComplete([self = Ref<GuiScreen>(this), done] {
        // The call through the member pointer is virtual, so a derived screen's OnShow or OnHide
        // runs.
        if (GuiScreen* screen = self.get()) (screen->*done)();
    });
    fades_.push_back(fade);
}

void GuiScreen::onDestroyed() {
    for (TweenHandle& fade : fades_) fade.Kill();
    fades_.clear();
}

}  // namespace ps
