#include "screens/LosePopup.h"

#include "ads/AdsController.h"
#include "contracts/IRoundController.h"

namespace ps {

void LosePopup::Reflect(TypeBuilder<LosePopup>& t) {
    ReflectAs(t);
    t.Field("_restart", &LosePopup::_restart);
}

// The button asks for an interstitial (subject to the ad policy) and replays at once.
void LosePopup::onBegin() {
    if (Button* restart = _restart.get())
        restart->OnClick.Subscribe([] {
            if (AdsController* ads = AdsController::Instance()) ads->Show(0.0f);
            if (IRoundController* round = IRoundController::Instance()) round->Restart(false);
        });
}

}  // namespace ps
