// Implemented by the ad controller (ads) and the main menu (screens); called by StaticData
// (persistence). Told when ads are switched off for good (on every DisableAds call), in
// registration order.
#pragma once

namespace ps {

class IDisableAdsListener {
public:
    virtual ~IDisableAdsListener() = default;
    virtual void OnAdsDisabled() = 0;
};

}  // namespace ps
