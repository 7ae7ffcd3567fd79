// The round's heads-up display as seen from below screens/: implemented by the gameplay screen
// (screens/GameplayScreen), found through the screen manager by FindHud(), which the player
// (fighters) and the round controller (round) both use. Main thread only.
#pragma once

#include "platform/core/Math.h"

namespace ps {

class IHud {
public:
    virtual ~IHud() = default;
    // Fade the "tornado ready" alert in or out.
    virtual void ShowTornadoAlert() = 0;
    virtual void HideTornadoAlert() = 0;
    // A coin was picked up at this world point: one flies from there to the purse.
    virtual void FlyCoin(const Vec3& worldPoint) = 0;
};

// The HUD among the live screen manager's screens (the first entry that carries one), or null
// when there is no manager or no HUD.
IHud* FindHud();

}  // namespace ps
