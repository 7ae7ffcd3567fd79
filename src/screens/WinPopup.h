// WinPopup: shown after a won round (the round controller stores the advanced level first); its
// button, wired at onBegin, asks the ad controller for an interstitial and goes on to the next
// level. The button catches input only once the popup has faded in (GuiScreen keeps input off
// while fading in). Main thread only.
#pragma once

#include "platform/ui/Button.h"
#include "ui/GuiScreen.h"

namespace ps {

class WinPopup : public GuiScreen {
public:
    Ref<Button> _next;

    void onBegin() override;

    static void Reflect(TypeBuilder<WinPopup>& t);
};

}  // namespace ps
