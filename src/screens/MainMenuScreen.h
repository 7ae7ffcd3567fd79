// MainMenuScreen: the title screen of every level after the first: the level number, the coin
// total, the play button, which shows the HUD, hides this screen and starts the countdown, and
// the settings button, which opens the settings panel over it.
#pragma once

#include "contracts/IChangeMoneyListener.h"
#include "contracts/IDisableAdsListener.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "ui/GuiScreen.h"

namespace ps {

class MainMenuScreen : public GuiScreen, public IChangeMoneyListener, public IDisableAdsListener {
public:
    Ref<Label> _level;
    Ref<Label> _money;
    Ref<Button> _playButton;
    Ref<Button> _settingsButton;

    void OnMoneyChange(float newValue) override;
    // Never registered as a listener: nothing to do.
    void OnAdsDisabled() override {}

    void onBegin() override;
    void onDestroyed() override;

    static void Reflect(TypeBuilder<MainMenuScreen>& t);
};

}  // namespace ps
