// Implemented by the HUD and the main menu (screens); called by StaticData (persistence).
// Told the new money value whenever StaticData's money changes, in registration order.
// Implementers register in onBegin and remove themselves in onDestroyed.
#pragma once

namespace ps {

class IChangeMoneyListener {
public:
    virtual ~IChangeMoneyListener() = default;
    virtual void OnMoneyChange(float newValue) = 0;
};

}  // namespace ps
