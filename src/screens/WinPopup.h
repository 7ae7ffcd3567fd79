// WinPopup: shown after a won round (the round controller stores the advanced level first). It
// shows the coins the round brought, twice as many once the double-coins video has paid; its
// button, wired at onBegin, asks the ad controller for an interstitial and goes on to the next
// level. The button catches input only once the popup has faded in (GuiScreen keeps input off
// while fading in). Main thread only.
#pragma once

#include "ads/DoubleCoinsOffer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "ui/GuiScreen.h"

namespace ps {

class WinPopup : public GuiScreen {
public:
    Ref<Button> _next;
    Ref<Label> _coins;                    // "Coins: +N", the round's coins
    Ref<DoubleCoinsOffer> _doubleCoins;   // its paid reward doubles the figure

    // The coins the round brought, the double-coins reward included.
    float ShownCoins() const;

    void onBegin() override;
    void onTick() override;

    static void Reflect(TypeBuilder<WinPopup>& t);

private:
    void WriteCoins();
    float written_ = -1.0f;  // the figure in _coins; written again only when it changes
};

}  // namespace ps
