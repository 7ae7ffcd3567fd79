// DoubleCoinsOffer: the win popup's "double coins" button. A click offers a rewarded video
// (AdsCase::DoubleCoins through RewardedAds); when it is watched to the end the coins the player
// picked up in this round are added once more to the stored coins, and the button hides itself.
// The button takes no clicks while the round brought no coins, while a video is pending, or once
// the reward has been paid. A reward that comes back after the popup is gone is still paid, once.
// Main thread only.
#pragma once

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"
#include "platform/ui/Button.h"

namespace ps {

class DoubleCoinsOffer : public Component {
public:
    Ref<Button> _button;  // the offer's button (scene data)

    // Asks for the video (the button's click).
    void Offer();
    bool pending() const { return pending_; }
    bool granted() const { return granted_; }

    void onBegin() override;
    void onTick() override;

    static void Reflect(TypeBuilder<DoubleCoinsOffer>& t);

private:
    float RoundCoins() const;

    bool pending_ = false;
    bool granted_ = false;
};

}  // namespace ps
