// IAdService: the mobile ad service as the game sees it. Initialization (and the mediation
// adapter's), ad requests with test devices, interstitials, a bottom banner with an adaptive
// height and the rewarded video, each with load, show and events. LocalAdService is the one
// implementation here; an SDK binding replaces it behind this interface.
//
// Life cycle: the program makes one service and hands it to an AdServiceSystem, which owns it
// for the engine's life. Ads made by CreateInterstitial / CreateBanner belong to the caller;
// destroying one (or dropping it) cancels its pending events.
//
// Threading: call the operations from the main thread. Every event and completion callback
// arrives on the service's worker thread, as with real ad SDKs: see AdEvent.h for what a
// callback may do (post to a Mailbox, nothing else).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/AdEvent.h"

namespace ps {

// What a load request carries. Test devices are the emulator constant or device ids of 32
// hexadecimal digits; a malformed id makes the load fail as an invalid request.
struct AdRequest {
    static constexpr std::string_view kEmulator = "EMULATOR";
    std::vector<std::string> testDevices;
};

enum class AdErrorCode { Internal, InvalidRequest, Network, NoFill, NotReady, AlreadyShowing };

struct AdError {
    AdErrorCode code = AdErrorCode::Internal;
    std::string message;
};

struct AdInitStatus {
    struct Adapter {
        std::string name;
        bool ready = false;
        std::string description;
    };
    std::vector<Adapter> adapters;
};

struct AdReward {
    std::string type;
    double amount = 0.0;
};

enum class AdFormat { Interstitial, Banner, RewardedVideo };
const char* AdFormatName(AdFormat format);

// A full-screen interstitial. Load, wait for OnLoaded, Show once; a shown interstitial is used
// up (make a new one for the next showing).
// The events of one ad live apart from the ad object, so that a late event never reaches a
// freed one; subscribe through events().
struct InterstitialEvents {
    AdEvent<> OnLoaded;
    AdEvent<AdError> OnFailedToLoad;
    AdEvent<> OnOpening;
    AdEvent<> OnClosed;
    AdEvent<AdError> OnFailedToShow;
};
class IInterstitialAd {
public:
    virtual ~IInterstitialAd() = default;  // destroys the ad (see Destroy)
    // A load while one is running or done does nothing; a used-up ad fails as invalid.
    virtual void Load(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;  // any thread
    virtual void Show() = 0;            // not loaded or another ad up: OnFailedToShow
    virtual void Destroy() = 0;         // pending events are dropped
    virtual InterstitialEvents& events() = 0;
};

// The bottom banner. Shown by default once loaded; Hide / Show switch it without reloading.
struct BannerEvents {
    AdEvent<> OnLoaded;
    AdEvent<AdError> OnFailedToLoad;
};
class IBannerView {
public:
    virtual ~IBannerView() = default;                 // destroys the banner
    virtual void Load(const AdRequest& request) = 0;  // again: a fresh ad replaces the old one
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    virtual bool IsLoaded() const = 0;
    virtual bool IsVisible() const = 0;
    // [px] the height the banner takes at the bottom of the screen (its adaptive size).
    virtual int HeightInPixels() const = 0;
    virtual BannerEvents& events() = 0;
};

// The rewarded video: one per service. Show plays it; watching to the end earns the reward
// (OnRewarded), and OnClosed follows when the player leaves it. The two may come in either
// order, or together.
struct RewardedVideoEvents {
    AdEvent<> OnLoaded;
    AdEvent<AdError> OnFailedToLoad;
    AdEvent<> OnOpening;
    AdEvent<> OnStarted;
    AdEvent<AdError> OnFailedToShow;
    AdEvent<AdReward> OnRewarded;
    AdEvent<> OnClosed;
    // The player left the game through the ad. The local service has no click-through and never
    // raises it; it exists for SDKs that do.
    AdEvent<> OnLeftApplication;
};
class IRewardedVideo {
public:
    virtual ~IRewardedVideo() = default;
    // A load while one is running or a video is loaded does nothing; a load while a video is
    // on screen prepares the next one.
    virtual void Load(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool IsLoaded() const = 0;  // any thread
    virtual void Show() = 0;            // not loaded or another ad up: OnFailedToShow
    virtual RewardedVideoEvents& events() = 0;
};

// What the front end draws in place of an SDK's own views.
struct FullScreenAdView {
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    double remaining = 0.0;  // [s] until it closes by itself
};
struct BannerAdView {
    bool visible = false;  // loaded and shown
    int heightPx = 0;
};

class IAdService {
public:
    virtual ~IAdService() = default;

    // Starts the service; `done` gets the adapters' states. Loads do not wait for it.
    virtual void Initialize(std::function<void(const AdInitStatus&)> done) = 0;
    // Starts the mediation adapter; `done` (optional) tells whether it came up.
    virtual void InitializeMediation(std::function<void(bool ready)> done) = 0;

    virtual std::unique_ptr<IInterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
    // A banner anchored to the bottom edge, as wide as the screen, with the adaptive height
    // for that width (AdaptiveBannerHeight).
    virtual std::unique_ptr<IBannerView> CreateBanner(const std::string& adUnitId,
                                                      int screenWidthPx, float dpi) = 0;
    virtual IRewardedVideo& RewardedVideo() = 0;
    // [px] the adaptive banner height for a screen `screenWidthPx` wide at `dpi` dots per inch.
    virtual int AdaptiveBannerHeight(int screenWidthPx, float dpi) const = 0;

    // Main thread, once per frame before the mailbox drains (AdServiceSystem calls it): returns
    // when every callback already due has been delivered. A service whose threads keep their own
    // time may return at once.
    virtual void Settle() {}
    // The interstitial or rewarded video on screen, for the front end to draw; an SDK that draws
    // its own views returns nothing.
    virtual std::optional<FullScreenAdView> FullScreen() const { return std::nullopt; }
    // The player closed the full-screen ad (the front end's close button).
    virtual void RequestClose() {}
    virtual BannerAdView Banner() const { return {}; }
};

}  // namespace ps
