/*
 * Runs the game's ads from one scene object kept across loads: a regular and a start interstitial,
 * a banner, a rewarded video and a placeholder panel. onCreate claims the shared instance, onBegin
 * fills the rule tables and ids and starts Init, and Init then requests the ads over the next
 * frames. Service events go through Forward and MainThreadPoster, so their handlers run on the
 * main thread; for interstitials and banners a serial number tells a current event from one of a
 * replaced ad. Rewarded results take one more step: they are queued in a static slot that onTick
 * empties.
 */
#include "ads/AdsController.h"

#include <algorithm>
#include <type_traits>

#include "ads/FakeAdsPanel.h"
#include "persistence/StaticData.h"
#include "platform/ads/AdServiceSystem.h"
#include "platform/audio/SoundSystem.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/StaticState.h"
#include "platform/scene/Engine.h"
#include "platform/services/PlatformServices.h"

namespace ps {

namespace {

// The class keeps its state in static members that outlive an engine, so their reset is hooked in
// here; otherwise a second run in the same process would start with the first one's callbacks and
// video.
const bool registered = StaticState::Register([] { AdsController::ResetForTests(); });

constexpr std::size_t kMaxRules = 64;

using Poster = std::function<void(std::function<void(AdsController&)>)>;

// Subscribes `handler` to an ad event: the service's callback (worker thread) only posts; the
// handler runs on the main thread while the controller lives.
template <typename... A>
void Forward(AdEvent<A...>& event, const Poster& post,
             std::type_identity_t<std::function<void(AdsController&, const A&...)>> handler) {
    // The handler's type is shielded from template deduction by type_identity_t, so a plain lambda
    // converts to std::function once the event has fixed the argument types.
    event.Subscribe([post, handler](const A&... args) {
        // The arguments are captured by value, since the references may no longer be valid when
        // the main thread gets to the posted work.
        post([handler, args...](AdsController& c) { handler(c, args...); });
    });
}

}  // namespace

void AdsController::Reflect(TypeBuilder<AdsController>& t) {
    t.Field("_isDebug", &AdsController::_isDebug);
    t.Field("isEnabled", &AdsController::isEnabled);
    t.Field("needAppId", &AdsController::needAppId);
    t.Field("needRewardId", &AdsController::needRewardId);
    t.Field("isManualBannerSchedule", &AdsController::isManualBannerSchedule);
    t.Field("appIdAndroid", &AdsController::appIdAndroid);
    t.Field("bannerIdAndroid", &AdsController::bannerIdAndroid);
    t.Field("interIdAndroid", &AdsController::interIdAndroid);
    t.Field("startIdAndroid", &AdsController::startIdAndroid);
    t.Field("rewardIdAndroid", &AdsController::rewardIdAndroid);
    t.Field("appIdIos", &AdsController::appIdIos);
    t.Field("bannerIdIos", &AdsController::bannerIdIos);
    t.Field("interIdIos", &AdsController::interIdIos);
    t.Field("startIdIos", &AdsController::startIdIos);
    t.Field("rewardIdIos", &AdsController::rewardIdIos);
    t.Field("rules", &AdsController::rules).AtMostItems(kMaxRules);
    t.Operation("ShowStart", &AdsController::ShowStartOperation);
    t.Operation("RemoveAds", &AdsController::RemoveAds);
}

// Covers static state; the rules, counts and serials belong to the object and go with it.
void AdsController::ResetForTests() {
    m_instance.reset();
    _isShowing = false;
    HandleRewardAdsAction = nullptr;
    HandleRewardAdsActionDelayed = nullptr;
    RewardVideo::Reset();
}

// --- life cycle ------------------------------------------------------------------------------

void AdsController::onCreate() {
    (void)registered;
    // Either reference can stay empty here; ShowFakeAd checks both before it pauses anything.
    if (SceneObject* canvas = object().FindChild("AdCanvas")) {
        adCanvasGO = canvas;
        fakeAdevert = canvas->GetComponent<FakeAdsPanel>();
    }
    // A second copy, such as one from a scene loaded again, gives way to the first, which holds
    // the loaded ads and the counts.
    if (AdsController* other = Instance(); other && other != this) {
        engine().Destroy(object());
        return;
    }
    SetInstance(this);
    engine().KeepAcrossLoads(object());
}

void AdsController::onBegin() {
    // The duplicate check is repeated before any id, listener or routine is set up, so that a copy
    // on its way out requests no ads.
    if (AdsController* other = Instance(); other && other != this) {
        engine().Destroy(object());
        return;
    }
    // Claims the slot again if it was cleared after onCreate, for example by ResetForTests.
    if (!Instance()) SetInstance(this);
    rulesIndex.clear();
    showCount.clear();
    for (const Rule& rule : rules) {
        // emplace leaves an existing entry alone, so the first rule for an event wins and its
        // counter is kept.
        if (!rulesIndex.emplace(rule.adsEvent, rule).second) {
            log::Error("ADS: a second rule for event {} is ignored",
                       static_cast<int>(rule.adsEvent));
            continue;
        }
        showCount[rule.adsEvent] = 0;
    }
    appId = appIdAndroid;
    bannerId = bannerIdAndroid;
    interId = interIdAndroid;
    startId = startIdAndroid;
    rewardId = rewardIdAndroid;
    // The placeholder's pause reason goes through it (a click handler may not install it).
    (void)PlatformServices::Of(engine());
    // Both start-up calls are made without waiting: the requests in Init follow a frame later
    // whether or not these have completed.
    if (needAppId) {
        if (IAdService* service = Service()) {
            // Neither completion touches the game: the result is not needed.
            service->Initialize([](const AdInitStatus&) {});
            service->InitializeMediation([](bool) {});
        }
    }
    // The operator's return value says whether a video was started. Without a reward id it refuses
    // at once and drops the callback uncalled.
    if (needRewardId && !rewardId.empty())
        RewardAdsOperator = [](ResultCallback callback) {
            return RewardVideo::ShowReward(std::move(callback));
        };
    else
        RewardAdsOperator = [](ResultCallback) { return false; };
    StartRoutine(Init(true));
    // Paired with the removal in onDestroyed; the list holds a raw pointer to this object.
    StaticData::AddIDisableAdsListener(this);
}

void AdsController::onTick() {
    // A copy that destroyed itself in onCreate still ticks in that frame: the shared slots are
    // the kept controller's.
    if (Instance() != this) return;
    if (HandleRewardAdsAction) {
        // The slot is emptied before the call, because clearing it afterwards would drop whatever
        // the action appends. A moved-from std::function has no specified content, hence the
        // explicit null.
        Action action = std::move(HandleRewardAdsAction);
        HandleRewardAdsAction = nullptr;  // work the action appends waits for the next frame
        action();
    }
    // One wait at a time: a load failure reported while the routine runs just refills the slot, so
    // several failures end in a single retry.
    if (HandleRewardAdsActionDelayed && !RewardAdsActionDelayedRoutine.IsRunning())
        RewardAdsActionDelayedRoutine = StartRoutine(DelayedRewardAdsAction(kRewardRetryDelay));
}

void AdsController::onDestroyed() {
    StaticData::RemoveIDisableAdsListener(this);
    // A duplicate being destroyed must not clear the slot of the controller that stays.
    if (m_instance.get() == this) m_instance.reset();
}

Routine AdsController::Init(bool need) {
    co_await NextFrame();
    // The first run with need set makes the requests; a later run, or one with need false, turns
    // ads off instead.
    if (!need || inited) {
        RemoveAds();
    } else {
        inited = true;
        RequestInterstitial();
        RequestStartInterstitial();
        if (!StaticData::AdsDisabled()) RequestBanner(kBannerPeriodMs);
    }
    co_await NextFrame();
    // Passes the function rather than a finished request, so that each later load builds its own.
    // This step comes last because it also calls RemoveAds when ads are disabled.
    RewardVideo::Init(*this, rewardId, &AdsController::GetAdRequest);
}

// Waits in real time, then runs the stored retry. Slot and handle are both cleared before the
// action, so a retry that fails again can be stored and onTick can start a new wait for it.
Routine AdsController::DelayedRewardAdsAction(double seconds) {
    co_await WaitRealSeconds(seconds);
    Action action = std::move(HandleRewardAdsActionDelayed);
    HandleRewardAdsActionDelayed = nullptr;
    RewardAdsActionDelayedRoutine = {};
    // The slot may have been emptied by ResetForTests during the wait.
    if (action) action();
}

// --- the service -----------------------------------------------------------------------------

IAdService* AdsController::Service() {
    // Looked up on each call, not cached; null means no ad system is installed, and callers then
    // skip their request. The warning is logged once per controller.
    if (AdServiceSystem* ads = engine().GetSystem<AdServiceSystem>()) return &ads->service();
    if (!noServiceLogged_) {
        noServiceLogged_ = true;
        log::Warn("ADS: no ad service installed; no ad will load.");
    }
    return nullptr;
}

// Asks without logging, unlike Service(), so the show methods can choose whether an error is worth
// a line.
bool AdsController::HasService() const {
    return engine().GetSystem<AdServiceSystem>() != nullptr;
}

// Builds the function that Forward uses to reach the main thread. Without an ad system it returns
// one that drops its work, so callers need no null check.
std::function<void(std::function<void(AdsController&)>)> AdsController::MainThreadPoster() {
    AdServiceSystem* ads = engine().GetSystem<AdServiceSystem>();
    if (!ads) return [](std::function<void(AdsController&)>) {};
    return [post = ads->poster(),
            self = Ref<AdsController>(this)](std::function<void(AdsController&)> action) {
        post.Post([self, action = std::move(action)] {
            // The reference is resolved when the work runs, not when it is posted, so events that
            // arrive after the controller is gone are dropped.
            if (AdsController* controller = self.get()) action(*controller);
        });
    };
}

AdRequest AdsController::GetAdRequest() {
    // Test ads only: this build has no device list of its own.
    return AdRequest{{std::string(AdRequest::kEmulator)}};
}

void AdsController::ReportAd(const char* event,
                             std::initializer_list<std::pair<const char*, const char*>> params) {
    // Builds one log line from the event and its pairs, for example "ad_interstitial_failed
    // placement=start reason=show".
    std::string line = event;
    for (const auto& [key, value] : params) line.append(" ").append(key).append("=").append(value);
    log::Info("ADS report: {}", line);
}

void AdsController::AppendRewardAdsAction(Action action) {
    if (!HandleRewardAdsAction) {
        HandleRewardAdsAction = std::move(action);
        return;
    }
    // Wraps the old and new work into one action that keeps arrival order. If a reward and a close
    // both arrive before the next tick, the reward runs first and delivers Finished, and the close
    // then finds the result already delivered.
    HandleRewardAdsAction = [first = std::move(HandleRewardAdsAction), then = std::move(action)] {
        first();
        then();
    };
}

// --- interstitials ---------------------------------------------------------------------------

double AdsController::GameClock() const {
    return engine().time().time();
}

bool AdsController::AdsAllowed() {
    // This query also writes: once ads are found disabled, isEnabled stays false, which stops
    // later reloads and banner requests too.
    if (StaticData::AdsDisabled()) isEnabled = false;
    return isEnabled;
}

bool AdsController::MayShow() {
    // The comparison is strict, so a request exactly kShowGap after the last one is still refused.
    return AdsAllowed() && GameClock() > _lastShowingTime + kShowGap;
}

void AdsController::Show(float time) {
    // The gate is checked once, before any delay. A time of zero or less shows the ad in this
    // call.
    if (!MayShow()) return;
    if (time > 0.0f)
        StartRoutine(WaitAndShowAd(time));
    else
        ShowNow();
}

bool AdsController::ShowStart() {
    // Not held back by the gap: after a fresh install the first game's popup shows a regular
    // interstitial just before the next game asks for this one.
    return AdsAllowed() && ShowNowStart();
}

Routine AdsController::WaitAndShowAd(float time) {
    co_await WaitRealSeconds(time);
    ShowNow();  // neither the gap nor the disabled state is looked at again
}

void AdsController::ShowNow() {
    // Debug mode adds the placeholder; the code below still tries the real ad.
    if (_isDebug) ShowFakeAd("Interstitial", nullptr, nullptr, nullptr);
    if (interstitial && interstitial->IsLoaded()) {
        log::Info("ADS: Interstitial starts.");
        interstitial->Show();
    } else {
        // Without a service the one warning of Service() has said it all.
        if (HasService()) log::Error("ADS: Interstitial is null or not yet loaded.");
        ReportAd("ad_interstitial_failed", {{"placement", "regular"}, {"reason", "notLoaded"}});
        // A load that failed is tried again, so that a later request can find an ad.
        if (interstitialFailed_ && isEnabled) RequestInterstitial();
    }
    // Stamped on a miss as well, so a request that found no ad also starts the gap.
    _lastShowingTime = GameClock();
}

// Returns true when a real ad was told to show; the debug placeholder does not count.
bool AdsController::ShowNowStart() {
    if (_isDebug) ShowFakeAd("InterstitialStart", nullptr, nullptr, nullptr);
    _lastShowingTime = GameClock();
    if (interstitialStart && interstitialStart->IsLoaded()) {
        log::Info("ADS: Start Interstitial starts.");
        interstitialStart->Show();
        return true;
    }
    if (HasService()) log::Error("ADS: Start Interstitial is null or not yet loaded.");
    ReportAd("ad_interstitial_failed", {{"placement", "start"}, {"reason", "notLoaded"}});
    return false;
}

// Replaces the current interstitial with a new one and starts its load. Reached from Init, after a
// close, and from ShowNow after a failed load.
void AdsController::RequestInterstitial() {
    IAdService* service = Service();
    if (!service) return;
    interstitial = service->CreateInterstitial(interId);
    interstitialFailed_ = false;
    // The counter is shared with the start interstitial and the banner, so a number is not reused
    // between them. If an event of request 4 is still queued when request 7 replaces it, its
    // handler compares 4 with 7 and returns.
    const std::uint64_t serial = interSerial_ = ++nextSerial_;
    // Shared between the copies of the handler that Forward makes, so a repeated opening event is
    // reported once.
    auto opened = std::make_shared<bool>(false);  // main thread only
    InterstitialEvents& events = interstitial->events();
    const Poster post = MainThreadPoster();
    Forward<>(events.OnOpening, post, [serial, opened](AdsController& c) {
        if (c.interSerial_ != serial || *opened) return;
        *opened = true;
        ReportAd("ad_interstitial_shown", {{"placement", "regular"}});
    });
    Forward<>(events.OnClosed, post, [serial](AdsController& c) {
        if (!c.isEnabled || c.interSerial_ != serial) return;
        c.RequestInterstitial();  // a fresh one loads for the next request
    });
    Forward<AdError>(events.OnFailedToLoad, post, [serial](AdsController& c, const AdError& e) {
        if (c.interSerial_ != serial) return;
        // Just marks the failure. The next load waits until ShowNow is asked for an ad, which
        // keeps a dead network from causing an endless chain of loads.
        c.interstitialFailed_ = true;
        log::Error("ADS: Interstitial LoadAd FAILED: {}", e.message);
    });
    Forward<AdError>(events.OnFailedToShow, post, [serial](AdsController& c, const AdError& e) {
        if (c.interSerial_ != serial) return;
        log::Error("ADS: Interstitial could not be shown: {}", e.message);
        ReportAd("ad_interstitial_failed", {{"placement", "regular"}, {"reason", "show"}});
    });
    // Load comes after the subscriptions, so that an early result is not missed.
    interstitial->Load(GetAdRequest());
}

void AdsController::RequestStartInterstitial() {
    if (!isEnabled) return;
    IAdService* service = Service();
    if (!service) return;
    interstitialStart = service->CreateInterstitial(startId);
    const std::uint64_t serial = startSerial_ = ++nextSerial_;
    auto opened = std::make_shared<bool>(false);
    InterstitialEvents& events = interstitialStart->events();
    const Poster post = MainThreadPoster();
    Forward<>(events.OnOpening, post, [serial, opened](AdsController& c) {
        if (c.startSerial_ != serial || *opened) return;
        *opened = true;
        ReportAd("ad_interstitial_shown", {{"placement", "start"}});
    });
    // Lets one close event through per ad: a repeated one could set the time scale back to 1 while
    // something else had stopped the game.
    auto closed = std::make_shared<bool>(false);
    Forward<>(events.OnClosed, post, [serial, closed](AdsController& c) {
        if (!c.isEnabled || c.startSerial_ != serial || *closed) return;
        *closed = true;
        // Not requested again during the run. Another pause reason (the placeholder, a hidden
        // window) keeps the game still; the full-screen one of this ad goes in the next frame.
        PlatformServices* services = c.engine().GetSystem<PlatformServices>();
        if (isShowing() || (services && services->IsPaused(PauseReason::WindowHidden))) return;
        c.engine().time().SetTimeScale(1.0f);
    });
    Forward<AdError>(events.OnFailedToLoad, post, [serial](AdsController& c, const AdError& e) {
        if (c.startSerial_ == serial)
            log::Error("ADS: Start Interstitial LoadAd FAILED: {}", e.message);
    });
    Forward<AdError>(events.OnFailedToShow, post, [serial](AdsController& c, const AdError& e) {
        if (c.startSerial_ != serial) return;
        log::Error("ADS: Start Interstitial could not be shown: {}", e.message);
        ReportAd("ad_interstitial_failed", {{"placement", "start"}, {"reason", "show"}});
    });
    interstitialStart->Load(GetAdRequest());
}

// Counts the event and shows an ad on every rate-th occurrence after the first skip ones. With
// skip 2 and rate 3, counts 1 to 4 give k from -1 to 2 and show nothing; count 5 gives k = 3 and
// shows, then 8 and 11. Events without a rule are not counted.
void AdsController::ShowEvent(AdsEvent adsEvent) {
    const auto it = rulesIndex.find(adsEvent);
    if (it == rulesIndex.end()) return;
    const Rule& rule = it->second;
    // Counted before the gates in Show, so an occurrence refused there is used up and not made up
    // for later.
    const std::int64_t n = ++showCount[adsEvent];
    const std::int64_t k = n - rule.skip;
    // The rate test must stand before the modulo, since a rate of 0 would divide by zero.
    if (k < 1 || rule.rate < 1 || k % rule.rate != 0) return;
    Show(rule.delay);
}

std::int32_t AdsController::ShowCount(AdsEvent adsEvent) const {
    // Uses find because operator[] would insert an entry; an event without a rule reads as 0.
    const auto it = showCount.find(adsEvent);
    return it == showCount.end() ? 0 : static_cast<std::int32_t>(it->second);
}

// --- banner ----------------------------------------------------------------------------------

void AdsController::RequestBanner(std::int32_t msPeriod) {
    if (!isEnabled) {
        log::Error("ADS: Banner NOT REQUIRED (ads disabled).");
        return;
    }
    IAdService* service = Service();
    if (!service) return;
    // The old view is destroyed explicitly before its pointer is replaced, so two banners are not
    // up together.
    if (adBannerView) adBannerView->Destroy();
    adBannerView = service->CreateBanner(bannerId, Device::ScreenWidth(), Device::Dpi());
    const std::uint64_t serial = bannerSerial_ = ++nextSerial_;
    BannerEvents& events = adBannerView->events();
    const Poster post = MainThreadPoster();
    Forward<>(events.OnLoaded, post, [serial](AdsController& c) {
        if (c.bannerSerial_ != serial || !c.adBannerView) return;
        // While the banner is hidden the height is not announced; isBannerLoaded remembers the
        // load, and SetIsBannerVisible announces the height when the banner is shown.
        if (c.m_isBannerVisible)
            c.SetAdBannerHeight(static_cast<float>(c.adBannerView->HeightInPixels()));
        c.isBannerLoaded = true;
        log::Info("ADS: Banner LoadAd SUCCESS.");
        ReportAd("ad_banner_shown");
    });
    Forward<AdError>(events.OnFailedToLoad, post, [serial](AdsController& c, const AdError& e) {
        if (c.bannerSerial_ != serial) return;
        log::Error("ADS: Banner LoadAd FAILED: {}", e.message);
        ReportAd("ad_banner_failed");
        // One network error must not leave the strip empty for the run (a failed refresh keeps
        // the banner shown).
        if (!c.isBannerLoaded && !c.bannerRetry_.IsRunning())
            c.bannerRetry_ = c.StartRoutine(c.RetryBanner(serial));
    });
    if (isManualBannerSchedule)
        StartRoutine(ScheduleBannerAds(msPeriod));
    else
        adBannerView->Load(GetAdRequest());
}

Routine AdsController::ScheduleBannerAds(std::int32_t msPeriod) {
    // The period has a floor of one second: 250 gives 1.0 s, 1500 gives 1.5 s.
    const double period = std::max(msPeriod, 1000) / 1000.0;
    for (;;) {
        // Reads the member anew each round, so the loop follows a replaced banner and skips the
        // load once RemoveAds has dropped it.
        if (adBannerView) adBannerView->Load(GetAdRequest());
        co_await WaitRealSeconds(period);
    }
}

Routine AdsController::RetryBanner(std::uint64_t serial) {
    co_await WaitRealSeconds(kBannerRetryDelay);  // also while the game is paused
    // Cleared before the load, because the failure handler starts a new retry only when none is
    // running.
    bannerRetry_ = {};
    // The wait may have outlived its banner: RemoveAds or a newer request changes the serial, and
    // the retry then does nothing.
    if (isEnabled && bannerSerial_ == serial && adBannerView) adBannerView->Load(GetAdRequest());
}

void AdsController::RemoveAds() {
    // Set even when there is no banner, so that later requests and reloads stop as well. A second
    // call ends at the null check below.
    isEnabled = false;
    if (!adBannerView) return;
    adBannerView->Hide();
    adBannerView->Destroy();
    adBannerView.reset();
    // Makes events still queued from the destroyed banner fail their serial check.
    bannerSerial_ = 0;
    SetAdBannerHeight(0.0f);
    log::Info("BANNER HIDE");
}

void AdsController::SetAdBannerHeight(float value) {
    // The stored height keeps the largest value until a zero clears it, while listeners get the
    // value as passed. After 100 and then 90, the member holds 100 and the event carries 90.
    m_adBannerHeight = value > 0.0f ? std::max(m_adBannerHeight, value) : 0.0f;
    OnSetAdBannerHeight.Raise(value);
}

void AdsController::SetIsBannerVisible(bool value) {
    // An unchanged value raises no height event.
    if (value == m_isBannerVisible) return;
    m_isBannerVisible = value;
    if (value && isEnabled) {
        if (adBannerView) adBannerView->Show();
        // Before the first load there is no height to give; the OnLoaded handler sets it then.
        if (isBannerLoaded)
            SetAdBannerHeight(adBannerView ? static_cast<float>(adBannerView->HeightInPixels())
                                           : std::max(m_adBannerHeight, 0.0f));
    } else {
        // Also reached when visibility is asked for while ads are off, so the layout gets a height
        // of 0.
        if (adBannerView) adBannerView->Hide();
        SetAdBannerHeight(0.0f);
    }
}

// --- the placeholder -------------------------------------------------------------------------

void AdsController::ShowFakeAd(const std::string& message, Action finishAction, Action cancelAction,
                               Action skippAction) {
    FakeAdsPanel* panel = fakeAdevert.get();
    SceneObject* canvas = adCanvasGO.get();
    if (!panel || !canvas) {
        // Nothing could close it: the game must not pause. The caller hears "cancelled".
        log::Error(
            "ADS: no placeholder panel (child \"AdCanvas\" with a FakeAdsPanel); \"{}\" "
            "not shown",
            message);
        if (cancelAction) cancelAction();
        return;
    }
    // Sound and time stop before the panel is filled and shown; the close callback below is what
    // starts them again.
    SetIsShowing(true);
    panel->Init(message, std::move(finishAction), std::move(cancelAction), std::move(skippAction),
                [self = Ref<AdsController>(this)] {
                    // If the controller is gone when the panel closes, the pause is still lifted
                    // through the static method; otherwise the game would stay frozen.
                    if (AdsController* controller = self.get())
                        controller->CloseFakeAd();
                    else
                        SetIsShowing(false);
                });
    canvas->SetActive(true);
}

void AdsController::CloseFakeAd() {
    SetIsShowing(false);
    if (SceneObject* canvas = adCanvasGO.get()) canvas->SetActive(false);
}

// Static, so it works without a controller. It finds the engine through Engine::Current and, when
// there is none, just records the flag.
void AdsController::SetIsShowing(bool value) {
    _isShowing = value;
    Engine* engine = Engine::Current();
    if (!engine) return;
    // The panel is a pause reason of its own, so an ad ending under it (or it closing over an
    // ad) does not let the game go on while the other holds.
    PlatformServices* services = engine->GetSystem<PlatformServices>();
    if (services) services->SetPaused(PauseReason::AdPlaceholder, value);
    if (value) {
        SoundOf(*engine).PauseAll();
        SoundOf(*engine).SetListenerVolume(0.0f);
        engine->time().SetTimeScale(0.0f);
    } else {
        SoundOf(*engine).SetListenerVolume(1.0f);
        // The volume is back, but another pause reason still hides the game, so sounds and time
        // stay stopped. Without platform services there is no such reason to ask about, and the
        // game resumes at once.
        if (services && !services->gameShown()) return;
        SoundOf(*engine).ResumeAll();
        engine->time().SetTimeScale(1.0f);
    }
}

bool AdsController::IncentivizedAvailable() const {
    if (!needRewardId || rewardId.empty()) return true;
    return RewardVideo::IncentivizedAvailable();
}

// --- the rewarded video ----------------------------------------------------------------------

void AdsController::RewardVideo::Init(AdsController& controller, const std::string& id,
                                      AdRequestFactory request) {
    // The video belongs to the service and is kept here as a plain pointer. A second pass would
    // subscribe the handlers twice and deliver events double.
    if (rewardBasedVideo) return;  // once per run
    if (IAdService* service = controller.Service()) {
        rewardId = id;
        GetAdRequest = request;
        rewardBasedVideo = &service->RewardedVideo();
        RewardedVideoEvents& events = rewardBasedVideo->events();
        const Poster post = controller.MainThreadPoster();
        // Loaded, opening and leaving the game change nothing.
        Forward<AdError>(events.OnFailedToLoad, post, [](AdsController&, const AdError& e) {
            log::Error("ADS: Rewarded video LoadAd FAILED: {}", e.message);
            // Stores the retry without loading at once; onTick starts the wait, so repeated
            // failures are spaced by kRewardRetryDelay. Assigned rather than appended, since one
            // retry is enough.
            HandleRewardAdsActionDelayed = &RequestRewardBasedVideo;
        });
        Forward<>(events.OnStarted, post, [](AdsController&) { wasCurrentVideoRewarded = false; });
        Forward<AdReward>(events.OnRewarded, post, [](AdsController&, const AdReward&) {
            // Queued for onTick rather than run here, so the results and reloads of several events
            // run in the order they arrived.
            AppendRewardAdsAction([] {
                if (callback && !resultDelivered) {
                    wasCurrentVideoRewarded = true;
                    // Both flags are set before the callback runs. If it starts another showing,
                    // ShowReward resets them, and setting them afterwards would mark that new
                    // showing as already answered.
                    resultDelivered = true;
                    // Called through a copy, because a nested ShowReward replaces the stored
                    // callback while this one is still running.
                    const ResultCallback result = callback;  // may start the next showing
                    result(ShowResult::Finished);
                }
                RequestRewardBasedVideo();
            });
        });
        Forward<>(events.OnClosed, post, [](AdsController&) {
            AppendRewardAdsAction([] {
                // A close counts as skipped only when no reward or failure has answered this
                // showing.
                if (!wasCurrentVideoRewarded && callback && !resultDelivered) {
                    resultDelivered = true;
                    const ResultCallback result = callback;
                    result(ShowResult::Skipped);
                }
                RequestRewardBasedVideo();
            });
        });
        // A video that could not be shown after all ends its request as failed.
        Forward<AdError>(events.OnFailedToShow, post, [](AdsController&, const AdError& e) {
            log::Error("ADS: Rewarded video could not be shown: {}", e.message);
            AppendRewardAdsAction([] {
                if (callback && !resultDelivered) {
                    resultDelivered = true;
                    const ResultCallback result = callback;
                    result(ShowResult::Failed);
                }
                // As after a reward or a close, the next video is asked for once the result is
                // out.
                RequestRewardBasedVideo();
            });
        });
        RequestRewardBasedVideo();
    }
    // Runs with or without a service, so a disabled state found at start-up also removes the
    // banner.
    if (StaticData::AdsDisabled()) controller.RemoveAds();
}

void AdsController::RewardVideo::RequestRewardBasedVideo() {
    // Does nothing until Init has found a service, and again after Reset.
    if (rewardBasedVideo && GetAdRequest) rewardBasedVideo->Load(GetAdRequest(), rewardId);
}

// True means the video was told to show and the result will come through the callback; false means
// no video started and the callback is not called.
bool AdsController::RewardVideo::ShowReward(ResultCallback cb) {
    callback = std::move(cb);
    try {
        if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) {
            // The flags are rearmed before Show, so that the events of this showing find a result
            // still owed.
            wasCurrentVideoRewarded = false;
            resultDelivered = false;
            rewardBasedVideo->Show();
            return true;
        }
        // Lost events (a close that never came) must not stop videos for the rest of the run:
        // ask for one, so that a later offer can find it (a load already under way goes on).
        RequestRewardBasedVideo();
    } catch (const std::exception& e) {
        log::Error("ADS: Rewarded video could not be shown: {}", e.what());
    } catch (...) {
        log::Error("ADS: Rewarded video could not be shown.");
    }
    // Reached on a miss or an exception. Marking the result as delivered keeps a late event from
    // calling the callback of a request that was already refused.
    resultDelivered = true;
    return false;
}

bool AdsController::RewardVideo::IncentivizedAvailable() {
    // Development builds offer the video regardless of loading; ShowReward still depends on
    // IsLoaded and can return false.
    if (Device::IsDevelopmentBuild()) return true;
    return rewardBasedVideo && rewardBasedVideo->IsLoaded();
}

void AdsController::RewardVideo::Reset() {
    rewardId.clear();
    GetAdRequest = nullptr;
    rewardBasedVideo = nullptr;
    callback = nullptr;
    wasCurrentVideoRewarded = false;
    // True is the idle state: no showing is waiting for a result, so a stray event delivers
    // nothing.
    resultDelivered = true;
}

}  // namespace ps
