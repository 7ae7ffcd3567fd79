/*
 * Pays the round's coins a second time for a watched video. Offer fixes the amount, raises
 * pending_ and hands RewardedAds two callbacks: one lowers pending_, the other pays and sets
 * granted_. onTick derives the button's state from the same two flags.
 */
#include "ads/DoubleCoinsOffer.h"

#include <memory>

#include "ads/RewardedAds.h"
#include "contracts/IRoundController.h"
#include "persistence/StaticData.h"
#include "platform/core/Log.h"

namespace ps {

void DoubleCoinsOffer::Reflect(TypeBuilder<DoubleCoinsOffer>& t) {
    t.Field("_button", &DoubleCoinsOffer::_button);
    t.Operation("Offer", &DoubleCoinsOffer::Offer);
}

float DoubleCoinsOffer::RoundCoins() const {
    const IRoundController* round = IRoundController::Instance();
    return round ? round->RoundCoins() : 0.0f;
}

void DoubleCoinsOffer::onBegin() {
    if (Button* button = _button.get())
        button->OnClick.Subscribe([self = Ref<DoubleCoinsOffer>(this)] {
            if (DoubleCoinsOffer* offer = self.get()) offer->Offer();
        });
}

void DoubleCoinsOffer::onTick() {
    if (Button* button = _button.get())
        button->interactable = !pending_ && !granted_ && RoundCoins() > 0.0f;
}

void DoubleCoinsOffer::Offer() {
    const float amount = RoundCoins();
    // Tested again here because Offer is also a registered operation and the button's state is
    // refreshed only once per tick.
    if (pending_ || granted_ || !(amount > 0.0f)) return;
    RewardedAds* rewarded = RewardedAds::Instance();
    if (!rewarded) {
        log::Error("DoubleCoinsOffer: no RewardedAds in the loaded scenes");
        return;
    }
    // Must precede DirectCall: a video that cannot start reports Failed from inside that call, and
    // raising the flag afterwards would leave the offer pending.
    pending_ = true;
    const Ref<DoubleCoinsOffer> self(this);
    auto paid = std::make_shared<bool>(false);  // one payment, whatever comes back
    rewarded->DirectCall(
        AdsCase::DoubleCoins,
        [self](ShowResult) {
            if (DoubleCoinsOffer* offer = self.get()) offer->pending_ = false;
        },
        [self, amount, paid] {
            // Copies of this callback share the one flag through the pointer; a bool captured by
            // value would be separate in each copy.
            if (*paid) return;
            *paid = true;
            StaticData::AddMoney(amount);
            if (DoubleCoinsOffer* offer = self.get()) {
                offer->granted_ = true;
                offer->object().SetActive(false);
            }
        },
        true);
}

}  // namespace ps
