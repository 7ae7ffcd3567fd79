// GuiScreen: base of every full-screen UI screen (HUD, menus, popups). Show() and Hide() fade the
// screen's UI group in real time through the tween service, so screens still fade while the game
// time scale is 0; OnShow()/OnHide() are the final steps, overridable by derived screens. Which
// screens are visible at load is scene data. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"
#include "platform/tween/TweenHandle.h"
#include "platform/ui/UiGroup.h"

namespace ps {

class GuiScreen : public Component {
public:
    Ref<UiGroup> _canvasGroup;   // holds every widget of the screen
    float _animDuration = 0.5f;  // [s] length of each fade, real time, >= 0
    std::string _appearSound;    // clip played when a fade in completes; "" = silence

    // Activates the object, switches input off and fades the opacity to 1, then OnShow().
    void Show();
    // Fades the opacity to 0 (object and input flag unchanged meanwhile), then OnHide().
    void Hide();
    // Hidden at once, without a fade, any running fade stopped first: for a screen that must not
    // be seen at all (the menu of a round that starts at once).
    void HideNow();
    // Final step of a fade in: opacity 1, input on, the appear sound (UI category) if set.
    virtual void OnShow();
    // Final step of a fade out: opacity 0, object inactive, input off.
    virtual void OnHide();

    void onDestroyed() override;

    template <typename T>
    static void ReflectAs(TypeBuilder<T>& t) {
        t.Field("_canvasGroup", &GuiScreen::_canvasGroup);
        t.Field("_animDuration", &GuiScreen::_animDuration).AtLeast(0).AtMost(limits::kDuration);
        t.Field("_appearSound", &GuiScreen::_appearSound);
        t.Operation("Show", &GuiScreen::Show);
        t.Operation("Hide", &GuiScreen::Hide);
    }
    static void Reflect(TypeBuilder<GuiScreen>& t) { ReflectAs(t); }

private:
    // Starts a real-time fade to `alpha` that calls `done` on this screen when it completes.
    void Fade(float alpha, void (GuiScreen::*done)());

    // Fades still running; a fade is not stopped by a later one, both run to their end.
    std::vector<TweenHandle> fades_;
};

}  // namespace ps
