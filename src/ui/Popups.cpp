// The two end-of-round popups. Each button asks for an interstitial (subject to the ad policy)
// and goes on to the scene change at once.
#include "ads/AdsController.h"
#include "round/GameManager.h"
#include "ui/LosePopup.h"
#include "ui/WinPopup.h"

namespace ps {

void WinPopup::Reflect(TypeBuilder<WinPopup>& t) {
    ReflectAs(t);
    t.Field("_next", &WinPopup::_next);
}

void WinPopup::onBegin() {
    if (Button* next = _next.get())
        next->OnClick.Subscribe([] {
            if (AdsController* ads = AdsController::Instance()) ads->Show(0.0f);
            if (GameManager* round = GameManager::Instance()) round->NextLevel();
        });
}

void LosePopup::Reflect(TypeBuilder<LosePopup>& t) {
    ReflectAs(t);
    t.Field("_restart", &LosePopup::_restart);
}

void LosePopup::onBegin() {
    if (Button* restart = _restart.get())
        restart->OnClick.Subscribe([] {
            if (AdsController* ads = AdsController::Instance()) ads->Show(0.0f);
            if (GameManager* round = GameManager::Instance()) round->Restart(false);
        });
}

}  // namespace ps
