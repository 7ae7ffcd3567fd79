// WinPopup: shown after a won round; its button asks for an interstitial (when there is an ad
// controller) and goes on to the next level.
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
