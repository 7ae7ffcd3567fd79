// LosePopup: shown after a lost round; its button asks for an interstitial (when there is an ad
// controller) and replays the level.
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
