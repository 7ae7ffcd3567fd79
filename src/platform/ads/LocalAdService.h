// LocalAdService: an ad service that runs on this machine and serves test ads. It behaves like a
// mobile ad SDK as the game meets one — loads take time and sometimes find no ad, full-screen ads
// open and close, videos pay a reward, and every callback arrives on the service's own worker
// thread — with the timings, fill rate and fault modes of AdSettings. Its chances come from its
// own seeded generator and its waits from an AdClock, so a run with the same seed, settings and
// clock repeats exactly (Settle makes the worker deliver what is due before the main thread
// drains its mailbox). docs/ads.md describes each operation's timeline.
//
// Threading: operations from the main thread; callbacks on the worker (see AdEvent.h). The
// service must outlive nothing: ads it made keep working (as no-ops) after it is gone.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ads/AdClock.h"
#include "platform/ads/AdService.h"
#include "platform/ads/AdSettings.h"

namespace ps {

class LocalAdService final : public IAdService {
public:
    LocalAdService(AdSettings settings, std::uint64_t seed, std::shared_ptr<AdClock> clock);
    ~LocalAdService() override;  // stops the worker; pending callbacks are dropped
    LocalAdService(const LocalAdService&) = delete;
    LocalAdService& operator=(const LocalAdService&) = delete;

    void Initialize(std::function<void(const AdInitStatus&)> done) override;
    void InitializeMediation(std::function<void(bool ready)> done) override;
    std::unique_ptr<IInterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    std::unique_ptr<IBannerView> CreateBanner(const std::string& adUnitId, int screenWidthPx,
                                              float dpi) override;
    IRewardedVideo& RewardedVideo() override;
    int AdaptiveBannerHeight(int screenWidthPx, float dpi) const override;

    void Settle() override;
    std::optional<FullScreenAdView> FullScreen() const override;
    void RequestClose() override;
    BannerAdView Banner() const override;

    const AdSettings& settings() const;
    const AdClock& clock() const { return *clock_; }

    struct Core;  // shared with the ads it made and its worker

private:
    std::shared_ptr<AdClock> clock_;
    std::shared_ptr<Core> core_;
    std::unique_ptr<IRewardedVideo> rewarded_;
    AdEvent<>::Token clockToken_ = 0;
};

}  // namespace ps
