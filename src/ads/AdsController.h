// AdsController: the one place where the game meets the ad service for interstitials, the bottom
// banner and the rewarded video. A singleton that survives scene loads (a second one destroys
// itself); it sets the service up, paces interstitials (one attempt per 20 game seconds, none
// while ads are disabled), turns counted game events into interstitials through its rule table,
// reports the banner's height to the bottom strip (Bottom), removes the ads when the player
// disables them, hosts the placeholder panel of debug mode (child "AdCanvas") and runs the
// rewarded video's results on the main loop (RewardVideo, below).
//
// Life cycle: onCreate registers (or destroys a second controller); onBegin indexes the rules,
// picks the ids and starts Init, which requests the ads one frame later and sets the rewarded
// video up one frame after that.
//
// Threading: main thread only. Every ad service callback arrives on the service's worker and
// only posts to AdServiceSystem's mailbox, capturing the controller by Ref; the posted action runs
// in the input phase of a frame (docs/ads.md). The two static rewarded-video slots are filled and
// emptied on the main thread only. Without an installed AdServiceSystem the controller works as
// with ads that never load (logged once).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ads/Rule.h"
#include "ads/ShowResult.h"
#include "contracts/IDisableAdsListener.h"
#include "platform/ads/AdService.h"
#include "platform/core/Event.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class FakeAdsPanel;

class AdsController : public Component, public IDisableAdsListener {
public:
    using Action = std::function<void()>;
    using ResultCallback = std::function<void(ShowResult)>;
    using AdRequestFactory = AdRequest (*)();

    // [game s] least time between two interstitial attempts (start interstitial included).
    static constexpr double kShowGap = 20.0;
    // [real s] wait before a failed rewarded-video load is tried again.
    static constexpr double kRewardRetryDelay = 5.0;
    // [ms] period of the banner reload when the manual schedule is on.
    static constexpr std::int32_t kBannerPeriodMs = 60000;
    // [real s] wait before a banner whose load failed (none loaded yet) is loaded again.
    static constexpr double kBannerRetryDelay = 5.0;

    // The rewarded video of the ad service, set up once per run. Its service events only post;
    // on the main thread they append work to HandleRewardAdsAction (reward, close) or replace
    // HandleRewardAdsActionDelayed (a failed load, retried kRewardRetryDelay real seconds later).
    // One showing gives its caller at most one result: the first of reward (Finished) and close
    // without reward (Skipped); later or repeated events of that showing are ignored.
    struct RewardVideo {
        static inline std::string rewardId;
        static inline AdRequestFactory GetAdRequest = nullptr;
        static inline IRewardedVideo* rewardBasedVideo = nullptr;  // owned by the ad service
        static inline ResultCallback callback;  // the last ShowReward's; stays set after use
        static inline bool wasCurrentVideoRewarded = false;

        static void Init(AdsController& controller, const std::string& rewardId,
                         AdRequestFactory request);
        // Starts the video for `callback`; true if one was shown.
        static bool ShowReward(ResultCallback callback);
        static bool IncentivizedAvailable();
        static void RequestRewardBasedVideo();
        static void Reset();

        // The current showing has had its result (or there is none).
        static inline bool resultDelivered = true;
    };

    // Configuration (scene data).
    bool _isDebug = false;
    bool isEnabled = true;  // master switch; cleared for good when ads are removed
    bool needAppId = false;
    bool needRewardId = false;
    bool isManualBannerSchedule = false;
    std::string appIdAndroid, bannerIdAndroid, interIdAndroid, startIdAndroid, rewardIdAndroid;
    std::string appIdIos, bannerIdIos, interIdIos, startIdIos, rewardIdIos;
    std::vector<Rule> rules;  // [Limit: at most 64 rules, one per event]

    // Run-time state.
    std::string appId, bannerId, interId, startId, rewardId;
    bool inited = false;
    std::unique_ptr<IInterstitialAd> interstitial;
    std::unique_ptr<IInterstitialAd> interstitialStart;
    std::unique_ptr<IBannerView> adBannerView;
    bool isBannerLoaded = false;
    // Raised with a height in pixels whenever AdBannerHeight is set (the value set, not the
    // stored maximum).
    Event<float> OnSetAdBannerHeight;
    std::function<bool(ResultCallback)> RewardAdsOperator;
    static inline Action HandleRewardAdsAction;         // run in the next onTick
    static inline Action HandleRewardAdsActionDelayed;  // run kRewardRetryDelay s later
    RoutineHandle RewardAdsActionDelayedRoutine;
    Ref<SceneObject> adCanvasGO;
    Ref<FakeAdsPanel> fakeAdevert;

    static AdsController* Instance() { return m_instance.get(); }
    static void SetInstance(AdsController* controller) { m_instance = controller; }

    // Requests an interstitial now (time <= 0) or `time` real seconds later.
    void Show(float time);
    // Shows the start interstitial unless ads are disabled; the gap does not hold it back (it
    // comes once per run, and a regular one may just have been shown). True when it was handed
    // to the service; false when refused or not loaded, so that the caller may ask again later.
    bool ShowStart();
    void ShowEvent(AdsEvent adsEvent);
    void RemoveAds();
    void OnAdsDisabled() override { RemoveAds(); }

    float AdBannerHeight() const { return m_adBannerHeight; }
    bool IsBannerVisible() const { return m_isBannerVisible; }
    void SetIsBannerVisible(bool value);

    // Opens the placeholder panel; the actions are the caller's (each optional).
    void ShowFakeAd(const std::string& message, Action finishAction, Action cancelAction,
                    Action skippAction);
    static bool isShowing() { return _isShowing; }
    // True: every sound paused, listener volume 0, game time scale 0, and the pause reason
    // AdPlaceholder set; false: the reason cleared, the volume back to 1, and sound and time
    // scale back to 1 unless another pause reason (a full-screen ad, a hidden window) holds.
    static void SetIsShowing(bool value);

    bool IncentivizedAvailable() const;
    static AdRequest GetAdRequest();

    // How many times the rule of `adsEvent` was counted (0 without a rule).
    std::int32_t ShowCount(AdsEvent adsEvent) const;
    double lastShowingTime() const { return _lastShowingTime; }

    // One "ADS report: <event> key=value ..." line in the debug log (info level). The analytics
    // file keeps to the game's own events.
    static void ReportAd(const char* event,
                         std::initializer_list<std::pair<const char*, const char*>> params = {});
    // Appends to HandleRewardAdsAction (main thread).
    static void AppendRewardAdsAction(Action action);
    // The ad service, or null (logged once per controller) when none is installed.
    IAdService* Service();
    bool HasService() const;
    // Posts `action` to the ads mailbox from any thread, to run on the main thread while this
    // controller lives.
    std::function<void(std::function<void(AdsController&)>)> MainThreadPoster();

    void onCreate() override;
    void onBegin() override;
    void onTick() override;
    void onDestroyed() override;

    static void ResetForTests();
    static void Reflect(TypeBuilder<AdsController>& t);

private:
    Routine Init(bool need);
    Routine WaitAndShowAd(float time);
    Routine ScheduleBannerAds(std::int32_t msPeriod);
    Routine RetryBanner(std::uint64_t serial);
    Routine DelayedRewardAdsAction(double seconds);
    void ShowNow();
    bool ShowNowStart();
    void ShowStartOperation() { (void)ShowStart(); }
    // False when ads are disabled (also by the stored flag).
    bool AdsAllowed();
    // Steps 1 to 3 of a request: false when ads are off or the gap has not run out.
    bool MayShow();
    void RequestInterstitial();
    void RequestStartInterstitial();
    void RequestBanner(std::int32_t msPeriod);
    void CloseFakeAd();
    void SetAdBannerHeight(float value);
    double GameClock() const;

    static inline Ref<AdsController> m_instance;
    static inline bool _isShowing = false;

    std::map<AdsEvent, Rule> rulesIndex;
    std::map<AdsEvent, std::int64_t> showCount;
    float m_adBannerHeight = 0.0f;
    bool m_isBannerVisible = true;
    double _lastShowingTime = -std::numeric_limits<double>::infinity();
    bool registeredAsInstance_ = false;
    bool noServiceLogged_ = false;
    bool interstitialFailed_ = false;  // the regular interstitial's load failed
    RoutineHandle bannerRetry_;
    // Serial numbers of the ads in use: an event of an ad replaced or destroyed since is dropped.
    std::uint64_t interSerial_ = 0, startSerial_ = 0, bannerSerial_ = 0, nextSerial_ = 0;
};

}  // namespace ps
