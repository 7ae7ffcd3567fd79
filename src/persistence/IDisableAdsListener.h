// Told when ads are switched off for good (on every DisableAds call), in registration order.
#pragma once

namespace ps {

class IDisableAdsListener {
public:
    virtual ~IDisableAdsListener() = default;
    virtual void OnAdsDisabled() = 0;
};

}  // namespace ps
