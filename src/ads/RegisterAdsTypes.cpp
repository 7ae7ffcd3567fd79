/*
 * Enters the ad components in the global type registry. Scenes refer to Bottom by the string given
 * here, so that string must survive a rename of the class.
 */
#include "ads/RegisterAdsTypes.h"

#include "ads/AdsController.h"
#include "ads/BannerStrip.h"
#include "ads/DoubleCoinsOffer.h"
#include "ads/FakeAdsPanel.h"
#include "ads/RewardedAds.h"

namespace ps {

void RegisterAdsTypes() {
    auto& types = TypeRegistry::Global();
    types.Register<AdsController>("AdsController");
    types.Register<Bottom>("Bottom");
    types.Register<RewardedAds>("RewardedAds");
    types.Register<FakeAdsPanel>("FakeAdsPanel");
    types.Register<DoubleCoinsOffer>("DoubleCoinsOffer");
}

}  // namespace ps
