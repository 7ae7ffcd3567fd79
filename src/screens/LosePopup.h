// LosePopup: shown after a lost round; its button, wired at onBegin, replays the same level
// after asking the ad controller for an interstitial (Restart(false) leaves the stored level
// counters alone). The button catches input only once the popup has faded in. Main thread only.
#pragma once

#include "platform/ui/Button.h"
#include "ui/GuiScreen.h"

namespace ps {

class LosePopup : public GuiScreen {
public:
    Ref<Button> _restart;

    void onBegin() override;

    static void Reflect(TypeBuilder<LosePopup>& t);
};

}  // namespace ps
