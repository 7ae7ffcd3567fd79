#include "screens/WinPopup.h"

#include "ads/AdsController.h"
#include "contracts/IRoundController.h"

namespace ps {

void WinPopup::Reflect(TypeBuilder<WinPopup>& t) {
    ReflectAs(t);
    t.Field("_next", &WinPopup::_next);
}

// The button asks for an interstitial (subject to the ad policy) and goes on to the scene change
// at once.
void WinPopup::onBegin() {
    if (Button* next = _next.get())
        next->OnClick.Subscribe([] {
            if (AdsController* ads = AdsController::Instance()) ads->Show(0.0f);
            if (IRoundController* round = IRoundController::Instance()) round->NextLevel();
        });
}

}  // namespace ps
