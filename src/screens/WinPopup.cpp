#include "screens/WinPopup.h"

#include <string>

#include "ads/AdsController.h"
#include "contracts/IRoundController.h"
#include "localization/GameText.h"
#include "localization/QvLocalizationManager.h"
#include "ui/FormatFloat.h"

namespace ps {

void WinPopup::Reflect(TypeBuilder<WinPopup>& t) {
    ReflectAs(t);
    t.Field("_next", &WinPopup::_next);
    t.Field("_coins", &WinPopup::_coins);
    t.Field("_doubleCoins", &WinPopup::_doubleCoins);
}

float WinPopup::ShownCoins() const {
    const IRoundController* round = IRoundController::Instance();
    const float coins = round ? round->RoundCoins() : 0.0f;
    const DoubleCoinsOffer* offer = _doubleCoins.get();
    return offer && offer->granted() ? coins * 2.0f : coins;
}

// The button asks for an interstitial (subject to the ad policy) and goes on to the scene change
// at once.
void WinPopup::onBegin() {
    WriteCoins();
    if (Button* next = _next.get())
        next->OnClick.Subscribe([] {
            if (AdsController* ads = AdsController::Instance()) ads->Show(0.0f);
            if (IRoundController* round = IRoundController::Instance()) round->NextLevel();
        });
}

// The reward can come back at any frame while the popup is up.
void WinPopup::onTick() {
    WriteCoins();
}

void WinPopup::WriteCoins() {
    Label* label = _coins.get();
    const float coins = ShownCoins();
    if (!label || coins == written_) return;
    written_ = coins;
    std::string text = QvTools::QvLocalizationManager::Instance()->GetLocalText(QvTools::GameText::ROUND_COINS);
    const std::string placeholder = QvTools::GameText::COINS;
    if (const auto at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), FormatFloat(coins));
    label->text = std::move(text);
}

}  // namespace ps
