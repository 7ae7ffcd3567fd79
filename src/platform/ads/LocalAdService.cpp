/*
 * Simulates a mobile ad service in one process: loads, shows and closes turn into timed entries in
 * one queue on a shared clock, and a single worker thread delivers them. The ads, the service and
 * the worker share one Core and its mutex. An operation changes state or queues a Delivery under
 * that lock. When the clock reaches the due time, the worker applies the delivery's state change
 * under the lock, then releases it and calls the subscribers. Settle lets the main thread wait
 * until nothing due is left, so a frame sees the results of its own clock move.
 */
#include "platform/ads/LocalAdService.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/registry/JsonInput.h"

namespace ps {

namespace {

// Accepts the emulator constant or exactly 32 hexadecimal digits in either case. The lambda takes
// unsigned char because isxdigit is undefined for negative char values, which bytes above 127
// become where char is signed.
bool IsTestDeviceId(const std::string& id) {
    if (id == AdRequest::kEmulator) return true;
    return id.size() == 32 &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// An interstitial goes Idle, Loading, Loaded, Showing, Used, and a failed load takes it from
// Loading back to Idle. The rewarded video returns from Loaded to Idle as soon as it is shown, so
// it does not enter Showing or Used.
enum class Phase { Idle, Loading, Loaded, Showing, Used };

// What one ad shares with its pending deliveries. Every field is guarded by Core::mutex.
struct Slot {
    // Deliveries hold the slot by shared_ptr, so this flag can still be read after the ad object
    // is gone. That is how the worker learns to drop the ad's events.
    bool destroyed = false;
    std::string unit;
};

// One showing of a full-screen ad.
struct ShowRecord {
    bool closed = false;     // its close has been applied
    bool earned = false;     // the reward has been applied
    bool cancelled = false;  // closed by the player before the reward
};

}  // namespace

// State shared by the service, its ads and the worker. Ads hold it by shared_ptr, so an ad that
// outlives the service still has a valid mutex to lock; by then stop is set and Schedule ignores
// its requests.
struct LocalAdService::Core {
    Core(AdSettings s, std::uint64_t seed, std::shared_ptr<AdClock> c)
        : settings(std::move(s)), clock(std::move(c)), random(seed) {}

    // A callback due at a time on the clock. `apply` changes the service's state when the time
    // comes (under the lock; false cancels the callback); `raise` calls the subscribers.
    struct Delivery {
        // Null for the initialization callbacks, which belong to no ad and so cannot be dropped by
        // a Destroy.
        std::shared_ptr<Slot> slot;
        AdEventKind kind;
        // A null function means there is no state to change and the callback goes ahead.
        std::function<bool()> apply;
        std::function<void()> raise;
    };
    struct Showing {
        AdFormat format;
        std::string unit;
        // Used for the countdown that FullScreen reports. The actual close is a queue entry, so
        // changing this value alone does not end the showing.
        double closesAt;
        std::shared_ptr<ShowRecord> record;
        std::function<void(double delay)> close;  // schedules the closed callback
    };
    struct BannerSlot : Slot {
        // Loading and loaded are separate flags, not a Phase, because a banner can reload while
        // its present ad stays up.
        bool loading = false;
        bool loaded = false;
        // Starts true and is left alone by loading, so a Hide made before the load finishes still
        // holds when the ad arrives.
        bool visible = true;
        int heightPx = 0;
        std::shared_ptr<BannerEvents> events = std::make_shared<BannerEvents>();
    };

    // Constant after construction, so it can be read without the mutex, as AdaptiveBannerHeight
    // and settings() do.
    const AdSettings settings;
    const std::shared_ptr<AdClock> clock;

    mutable std::mutex mutex;
    std::condition_variable wake;     // the worker: new deliveries, the clock moved, stop
    std::condition_variable settled;  // Settle: the worker finished a batch
    // The sequence number breaks ties: entries (5.0, 7) and (5.0, 8) are both kept and run in that
    // order. With the time alone as key, the second would be refused as a duplicate.
    std::map<std::pair<double, std::uint64_t>, Delivery> queue;  // by due time, then order made
    std::uint64_t nextSeq = 0;
    bool stop = false;
    // True while the worker handles a batch, including the moments when it has released the lock
    // to call subscribers. Settle needs it because an entry being delivered is no longer in the
    // queue.
    bool busy = false;
    Random random;
    bool initialized = false;
    bool mediationReady = false;
    // failFirstLoad: the formats whose first load of the run has failed (by AdFormat).
    bool firstLoadFailed[3] = {false, false, false};
    // At most one full-screen ad across both formats. CanShow refuses a new one while this is set,
    // and FinishShowing clears it.
    std::optional<Showing> showing;
    // Weak, so this list does not keep a banner's slot alive. Order of creation matters to
    // Banner().
    std::vector<std::weak_ptr<BannerSlot>> banners;
    std::thread worker;

    // --- under the lock ------------------------------------------------------------------------

    bool Due() const { return !queue.empty() && queue.begin()->first.first <= clock->Now(); }

    // Queues a callback `delay` seconds from the clock's present time. The caller must hold the
    // mutex. A zero delay is due at once but still runs on the worker, after the caller releases
    // the lock, so a subscriber is not called from inside Load or Show.
    void Schedule(double delay, AdEventKind kind, std::shared_ptr<Slot> slot,
                  std::function<bool()> apply, std::function<void()> raise) {
        // Once the worker has been told to stop nobody would take the entry out, so it is dropped
        // here.
        if (stop) return;
        queue.emplace(std::pair{clock->Now() + delay, nextSeq++},
                      Delivery{std::move(slot), kind, std::move(apply), std::move(raise)});
        if (Due()) wake.notify_all();  // a later one is woken for by the clock's move
    }

    // Why a load fails, or nothing when it finds an ad.
    std::optional<AdError> LoadOutcome(AdFormat format, const Slot& slot,
                                       const AdRequest& request) {
        // The outcome is decided when the load is requested and only reported after the latency.
        // Checks run from bad input to faults to chance, so a malformed request does not use up
        // the forced first failure, and a load refused early takes no number from the random
        // sequence.
        if (slot.unit.empty()) return AdError{AdErrorCode::InvalidRequest, "empty ad unit id"};
        for (const std::string& id : request.testDevices)
            if (!IsTestDeviceId(id))
                return AdError{AdErrorCode::InvalidRequest,
                               "test device id " + QuoteInput(id) +
                                   " is neither EMULATOR nor 32 hexadecimal digits"};
        if (settings.faults.noFill) return AdError{AdErrorCode::NoFill, "no fill"};
        // Once per format and run: a new ad made for the retry must be able to load.
        if (bool& failed = firstLoadFailed[static_cast<int>(format)];
            settings.faults.failFirstLoad && !failed) {
            failed = true;
            return AdError{AdErrorCode::Network, "network error"};
        }
        if (!(random.Value() < settings.fillRate)) return AdError{AdErrorCode::NoFill, "no fill"};
        return std::nullopt;
    }

    // Starts the load of an idle interstitial or video: after the load latency it is Loaded, or
    // Idle again with OnFailedToLoad.
    template <typename FullScreenSlot, typename Events>
    void LoadFullScreen(AdFormat format, const std::shared_ptr<FullScreenSlot>& slot,
                        const AdRequest& request, const std::shared_ptr<Events>& events) {
        // Set before the delay starts, so a second Load during the latency finds the ad no longer
        // Idle and does nothing.
        slot->phase = Phase::Loading;
        // The lambdas below capture the slot and the events by shared_ptr, so both exist at
        // delivery even if the ad was destroyed meanwhile. In the phase lambdas the comma operator
        // assigns first and then returns true, which lets the callback go ahead.
        if (auto error = LoadOutcome(format, *slot, request))
            Schedule(
                settings.loadLatency, AdEventKind::FailedToLoad, slot,
                [slot] { return slot->phase = Phase::Idle, true; },
                [events, e = *error] { events->OnFailedToLoad.Raise(e); });
        else
            Schedule(
                settings.loadLatency, AdEventKind::Loaded, slot,
                [slot] { return slot->phase = Phase::Loaded, true; },
                [events] { events->OnLoaded.Raise(); });
    }

    // Applies the close of a showing once; false when it was closed already.
    bool FinishShowing(const std::shared_ptr<ShowRecord>& record) {
        // A showing can have two closes queued, its own timed one and one from RequestClose. The
        // first to run wins; the other gets false and raises nothing, even if a later ad is on
        // screen by then.
        if (record->closed) return false;
        record->closed = true;
        if (showing && showing->record == record) showing.reset();
        return true;
    }

    // Schedules OnFailedToShow when a full-screen ad cannot go up now; true when it can.
    template <typename Events>
    bool CanShow(Phase phase, const std::shared_ptr<Slot>& slot,
                 const std::shared_ptr<Events>& events) {
        // The screen is checked before the phase, so showing an interstitial that is already up
        // reports AlreadyShowing, while one that was used up reports NotReady once the screen is
        // free.
        std::optional<AdError> error;
        if (showing)
            error = AdError{AdErrorCode::AlreadyShowing, "another ad is on screen"};
        else if (phase != Phase::Loaded)
            error = AdError{AdErrorCode::NotReady, "the ad is not loaded"};
        if (!error) return true;
        Schedule(0.0, AdEventKind::FailedToShow, slot, nullptr,
                 [events, e = *error] { events->OnFailedToShow.Raise(e); });
        return false;
    }

    // --- the worker ----------------------------------------------------------------------------

    void Run() {
        // The lock is held throughout except while waiting and while calling subscribers.
        std::unique_lock lock(mutex);
        for (;;) {
            // The condition is tested before sleeping, so an entry that fell due before the wait
            // began is not missed.
            wake.wait(lock, [&] { return stop || Due(); });
            if (stop) break;
            busy = true;
            // Due is tested again after each delivery, since a callback may have queued more work
            // for the same moment. Stop is tested too, so shutdown leaves the remaining entries
            // undelivered.
            while (!stop && Due()) {
                // Extracting the node moves the callback out without copying it, and takes the
                // entry off the queue before the lock is released.
                Delivery d = std::move(queue.extract(queue.begin()).mapped());
                // State is applied before the tests that may silence the event. A destroyed
                // interstitial must still clear `showing` at its close, or no other full-screen ad
                // could go up.
                bool raise = !d.apply || d.apply();
                if (d.slot && d.slot->destroyed && !settings.faults.afterDestroy) raise = false;
                // Silences only the callback. With "loaded" in the set, IsLoaded still turns true
                // though OnLoaded does not come.
                if (settings.faults.neverDeliver.Has(d.kind)) raise = false;
                // Only the raise is repeated. The state change above ran once, so a doubled reward
                // event still marks one reward as earned.
                const int times = settings.faults.deliverTwice.Has(d.kind) ? 2 : 1;
                // Subscribers run without the lock, because a callback that reached back into the
                // service would otherwise block on a mutex its own thread holds.
                lock.unlock();
                if (raise)
                    for (int i = 0; i < times; ++i) d.raise();
                // A captured object may have a destructor that takes this mutex, as the ads'
                // destructors do through Destroy, and would deadlock under the lock.
                d = {};  // what the callback captured dies outside the lock
                lock.lock();
            }
            busy = false;
            settled.notify_all();
        }
        busy = false;
        // Releases a Settle still waiting when the service stops.
        settled.notify_all();
    }
};

namespace {

using Core = LocalAdService::Core;

// An interstitial that can be shown once. The object is a thin handle: slot and events are shared
// with the queue and may outlive it.
class LocalInterstitial final : public IInterstitialAd {
public:
    LocalInterstitial(std::shared_ptr<Core> core, std::string unit) : core_(std::move(core)) {
        slot_->unit = std::move(unit);
    }
    // The qualified meaning is fixed here: in a destructor this calls the class's own Destroy,
    // which only sets a flag, so a close already queued still runs its state change.
    ~LocalInterstitial() override { Destroy(); }

    void Load(const AdRequest& request) override {
        std::lock_guard lock(core_->mutex);
        if (slot_->destroyed) return;
        auto events = events_;
        // A used-up ad reports its failure after the normal load latency and stays Used, so each
        // further Load fails the same way.
        if (slot_->phase == Phase::Used) {
            core_->Schedule(
                core_->settings.loadLatency, AdEventKind::FailedToLoad, slot_, nullptr, [events] {
                    events->OnFailedToLoad.Raise({AdErrorCode::InvalidRequest,
                                                  "this interstitial was shown; make a new one"});
                });
            return;
        }
        if (slot_->phase != Phase::Idle) return;
        core_->LoadFullScreen(AdFormat::Interstitial, slot_, request, events);
    }

    bool IsLoaded() const override {
        std::lock_guard lock(core_->mutex);
        return !slot_->destroyed && slot_->phase == Phase::Loaded;
    }

    void Show() override {
        std::lock_guard lock(core_->mutex);
        if (slot_->destroyed || !core_->CanShow(slot_->phase, slot_, events_)) return;
        slot_->phase = Phase::Showing;
        auto record = std::make_shared<ShowRecord>();
        // A plain pointer, because these lambdas are stored in Core's own queue and `showing`. A
        // shared_ptr would make Core own itself and keep it from being freed.
        Core* core = core_.get();
        auto slot = slot_;
        auto events = events_;
        // Kept in `showing` as well as called below, so the timed close and the player's close
        // take the same path. With a show length of 5 and Show at 10, the timed close is due at
        // 15; if the player closes at 12, that close is applied and the one at 15 is cancelled.
        auto close = [core, slot, record, events](double delay) {
            core->Schedule(
                delay, AdEventKind::Closed, slot,
                [core, slot, record] {
                    if (!core->FinishShowing(record)) return false;
                    slot->phase = Phase::Used;
                    return true;
                },
                [events] { events->OnClosed.Raise(); });
        };
        const double length = core_->settings.showLength;
        // Set in the same locked section as the CanShow test, so two Show calls cannot both find
        // the screen free.
        core_->showing = Core::Showing{AdFormat::Interstitial, slot_->unit,
                                       core_->clock->Now() + length, record, close};
        core_->Schedule(0.0, AdEventKind::Opening, slot_, nullptr,
                        [events] { events->OnOpening.Raise(); });
        close(length);
    }

    void Destroy() override {
        std::lock_guard lock(core_->mutex);
        // Queued entries are left in place; the worker checks this flag when each comes due.
        slot_->destroyed = true;
    }

    InterstitialEvents& events() override { return *events_; }

private:
    struct InterstitialSlot : Slot {
        Phase phase = Phase::Idle;
    };
    std::shared_ptr<Core> core_;
    std::shared_ptr<InterstitialSlot> slot_ = std::make_shared<InterstitialSlot>();
    std::shared_ptr<InterstitialEvents> events_ = std::make_shared<InterstitialEvents>();
};

class LocalBanner final : public IBannerView {
public:
    LocalBanner(std::shared_ptr<Core> core, std::string unit, int heightPx)
        : core_(std::move(core)) {
        slot_->unit = std::move(unit);
        slot_->heightPx = heightPx;
        // The slot is filled in before this point without the lock, as no other thread can reach
        // it until it joins the list.
        std::lock_guard lock(core_->mutex);
        // Clears entries of banners that are gone, so the list does not grow with each banner
        // made.
        std::erase_if(core_->banners, [](const auto& b) { return b.expired(); });
        core_->banners.push_back(slot_);
    }
    ~LocalBanner() override { Destroy(); }

    void Load(const AdRequest& request) override {
        std::lock_guard lock(core_->mutex);
        // A banner already loaded may load again. Its old ad stays loaded during the latency, and
        // a failure clears only `loading`, so the old ad remains.
        if (slot_->destroyed || slot_->loading) return;
        slot_->loading = true;
        auto slot = slot_;
        auto events = slot_->events;
        if (auto error = core_->LoadOutcome(AdFormat::Banner, *slot_, request))
            core_->Schedule(
                core_->settings.loadLatency, AdEventKind::FailedToLoad, slot_,
                [slot] { return slot->loading = false, true; },
                [events, e = *error] { events->OnFailedToLoad.Raise(e); });
        else
            core_->Schedule(
                core_->settings.loadLatency, AdEventKind::Loaded, slot_,
                [slot] {
                    slot->loading = false;
                    slot->loaded = true;
                    return true;
                },
                [events] { events->OnLoaded.Raise(); });
    }
    void Show() override { SetVisible(true); }
    void Hide() override { SetVisible(false); }
    void Destroy() override {
        std::lock_guard lock(core_->mutex);
        // Both flags take effect at once for Banner(), even if a pending delivery keeps the slot
        // alive.
        slot_->destroyed = true;
        slot_->visible = false;
    }
    bool IsLoaded() const override {
        std::lock_guard lock(core_->mutex);
        return !slot_->destroyed && slot_->loaded;
    }
    bool IsVisible() const override {
        std::lock_guard lock(core_->mutex);
        return !slot_->destroyed && slot_->visible;
    }
    // Needs no lock because the height is written only in the constructor.
    int HeightInPixels() const override { return slot_->heightPx; }  // fixed at creation
    BannerEvents& events() override { return *slot_->events; }

private:
    void SetVisible(bool on) {
        std::lock_guard lock(core_->mutex);
        if (!slot_->destroyed) slot_->visible = on;
    }
    std::shared_ptr<Core> core_;
    std::shared_ptr<Core::BannerSlot> slot_ = std::make_shared<Core::BannerSlot>();
};

// The service's single rewarded video, reused from one showing to the next. Each showing has its
// own ShowRecord, so loading the next video does not disturb the reward or close of the one
// playing.
class LocalRewardedVideo final : public IRewardedVideo {
public:
    explicit LocalRewardedVideo(std::shared_ptr<Core> core) : core_(std::move(core)) {}

    void Load(const AdRequest& request, const std::string& adUnitId) override {
        std::lock_guard lock(core_->mutex);
        // Loading and Loaded both refuse the request, and the ad unit is replaced only when a new
        // load really starts.
        if (slot_->phase != Phase::Idle) return;
        slot_->unit = adUnitId;
        core_->LoadFullScreen(AdFormat::RewardedVideo, slot_, request, events_);
    }

    bool IsLoaded() const override {
        std::lock_guard lock(core_->mutex);
        return slot_->phase == Phase::Loaded;
    }

    void Show() override {
        std::lock_guard lock(core_->mutex);
        if (!core_->CanShow(slot_->phase, slot_, events_)) return;
        slot_->phase = Phase::Idle;  // used up; a load now prepares the next video
        const AdSettings& s = core_->settings;
        auto record = std::make_shared<ShowRecord>();
        Core* core = core_.get();
        auto slot = slot_;
        auto events = events_;
        // Unlike the interstitial's close, this one leaves the phase alone: by then it may already
        // describe the next video.
        auto close = [core, slot, record, events](double delay) {
            core->Schedule(
                delay, AdEventKind::Closed, slot,
                [core, record] { return core->FinishShowing(record); },
                [events] { events->OnClosed.Raise(); });
        };
        // These are delays from now. With a show length of 5 and a close delay of 0.5,
        // RewardThenClose gives reward 5 and close 5.5, Together gives 5 and 5, and
        // CloseThenReward gives close 5 and reward 5.5.
        const double end = s.showLength;
        const double rewardAt =
            s.faults.rewardedOrder == RewardedOrder::CloseThenReward ? end + s.closeDelay : end;
        const double closeAt =
            s.faults.rewardedOrder == RewardedOrder::RewardThenClose ? end + s.closeDelay : end;
        // The unit is copied, so FullScreen keeps naming the video on screen after a Load has put
        // the next unit in the slot.
        core_->showing = Core::Showing{AdFormat::RewardedVideo, slot_->unit,
                                       core_->clock->Now() + closeAt, record, close};
        core_->Schedule(0.0, AdEventKind::Opening, slot_, nullptr,
                        [events] { events->OnOpening.Raise(); });
        core_->Schedule(0.0, AdEventKind::Started, slot_, nullptr,
                        [events] { events->OnStarted.Raise(); });
        // Callbacks due at one time come in the order they were scheduled.
        auto reward = [record] {
            // Set by RequestClose when the player leaves early; the reward entry stays queued but
            // is cancelled when it comes due.
            if (record->cancelled) return false;
            record->earned = true;
            return true;
        };
        // Copied into the callback, so raising the reward without the lock does not depend on
        // Core.
        const AdReward paid{s.rewardType, s.rewardAmount};
        auto raiseReward = [events, paid] { events->OnRewarded.Raise(paid); };
        if (s.faults.rewardedOrder == RewardedOrder::CloseThenReward) {
            close(closeAt);
            core_->Schedule(rewardAt, AdEventKind::Rewarded, slot_, reward, raiseReward);
        } else {
            core_->Schedule(rewardAt, AdEventKind::Rewarded, slot_, reward, raiseReward);
            close(closeAt);
        }
    }

    RewardedVideoEvents& events() override { return *events_; }

private:
    struct RewardedSlot : Slot {
        Phase phase = Phase::Idle;
    };
    std::shared_ptr<Core> core_;
    std::shared_ptr<RewardedSlot> slot_ = std::make_shared<RewardedSlot>();
    std::shared_ptr<RewardedVideoEvents> events_ = std::make_shared<RewardedVideoEvents>();
};

}  // namespace

// The initializers build on each other: core_ takes clock_ and rewarded_ takes core_, so the class
// must declare the members in that order. A null clock gives the service one of its own.
LocalAdService::LocalAdService(AdSettings settings, std::uint64_t seed,
                               std::shared_ptr<AdClock> clock)
    : clock_(clock ? std::move(clock) : std::make_shared<AdClock>()),
      core_(std::make_shared<Core>(std::move(settings), seed, clock_)),
      rewarded_(std::make_unique<LocalRewardedVideo>(core_)) {
    // The subscription must not keep Core alive, since the clock can be shared and outlive the
    // service.
    std::weak_ptr<Core> weak = core_;
    clockToken_ = clock_->OnMoved.Subscribe([weak] {
        if (auto core = weak.lock()) {
            // Only a move that makes a delivery due wakes the worker: most frames make none, and
            // a wake for nothing costs a context switch a frame. Checked under the lock, so the
            // worker is either waiting or will see the time.
            bool due;
            {
                std::lock_guard lock(core->mutex);
                due = core->Due();
            }
            if (due) core->wake.notify_all();
        }
    });
    // Started last, when all that Run uses exists. The plain pointer stays valid because the
    // destructor joins the thread before it gives up Core.
    core_->worker = std::thread([core = core_.get()] { core->Run(); });
}

// Stops the worker, waiting for a callback in progress, then discards what is still queued without
// raising it. It must not run on the worker thread, which cannot join itself.
LocalAdService::~LocalAdService() {
    clock_->OnMoved.Unsubscribe(clockToken_);
    {
        // Set under the lock so the worker cannot miss it between testing its condition and going
        // to sleep.
        std::lock_guard lock(core_->mutex);
        core_->stop = true;
    }
    core_->wake.notify_all();
    core_->worker.join();
    // Declared before the lock guard and so destroyed after it: whatever the dropped callbacks
    // captured is freed with the mutex released.
    std::map<std::pair<double, std::uint64_t>, Core::Delivery> dropped;
    std::lock_guard lock(core_->mutex);
    dropped.swap(core_->queue);
    core_->showing.reset();
}

void LocalAdService::Initialize(std::function<void(const AdInitStatus&)> done) {
    std::lock_guard lock(core_->mutex);
    Core* core = core_.get();
    // Shared by the two steps: filled in under the lock when the latency is over, then read by the
    // callback without the lock.
    auto status = std::make_shared<AdInitStatus>();
    core_->Schedule(
        core_->settings.initLatency, AdEventKind::Initialized, nullptr,
        [core, status] {
            core->initialized = true;
            status->adapters.push_back({"local", true, "test ads served on this machine"});
            // Checked at completion, not at the call. Both starts take the same latency, so
            // calling InitializeMediation first and Initialize right after lists two adapters,
            // while the reverse order lists only "local".
            if (core->mediationReady)
                status->adapters.push_back({"mediation", true, "local mediation adapter"});
            return true;
        },
        [done = std::move(done), status] {
            if (done) done(*status);
        });
}

void LocalAdService::InitializeMediation(std::function<void(bool ready)> done) {
    std::lock_guard lock(core_->mutex);
    Core* core = core_.get();
    core_->Schedule(
        core_->settings.initLatency, AdEventKind::Initialized, nullptr,
        [core] { return core->mediationReady = true; },
        [done = std::move(done)] {
            if (done) done(true);
        });
}

std::unique_ptr<IInterstitialAd> LocalAdService::CreateInterstitial(const std::string& adUnitId) {
    return std::make_unique<LocalInterstitial>(core_, adUnitId);
}

std::unique_ptr<IBannerView> LocalAdService::CreateBanner(const std::string& adUnitId,
                                                          int screenWidthPx, float dpi) {
    return std::make_unique<LocalBanner>(core_, adUnitId, AdaptiveBannerHeight(screenWidthPx, dpi));
}

IRewardedVideo& LocalAdService::RewardedVideo() {
    return *rewarded_;
}

// Works in density-independent pixels and converts back at the end. With the default settings,
// 1080 px at 480 dpi is density 3 and 360 dp wide; 360 * 0.15625 = 56.25 lies within 50..90, and
// 56.25 * 3 = 168.75 rounds to 169 px.
int LocalAdService::AdaptiveBannerHeight(int screenWidthPx, float dpi) const {
    const AdSettings& s = core_->settings;
    // A device that reports no density counts as the 160-dpi baseline; absurd ones are capped.
    const double density =
        std::isfinite(dpi) && dpi > 0.0f ? std::clamp(double(dpi), 1.0, 1e5) / 160.0 : 1.0;
    // A negative width counts as zero, which yields the minimum height.
    const double widthDp = std::max(screenWidthPx, 0) / density;
    const double heightDp =
        std::clamp(widthDp * s.bannerWidthRatio, s.bannerMinHeight, s.bannerMaxHeight);
    return static_cast<int>(std::lround(heightDp * density));
}

void LocalAdService::Settle() {
    std::unique_lock lock(core_->mutex);
    if (core_->Due()) core_->wake.notify_all();  // nothing due: the worker need not wake
    // Waits for a running callback as well as for due entries. A callback must not call this: busy
    // stays true until that callback returns, so the wait would not end.
    core_->settled.wait(lock, [&] { return core_->stop || (!core_->busy && !core_->Due()); });
}

std::optional<FullScreenAdView> LocalAdService::FullScreen() const {
    std::lock_guard lock(core_->mutex);
    if (!core_->showing) return std::nullopt;
    const auto& s = *core_->showing;
    // Clamped because the clock can reach closesAt before the worker has applied the close.
    return FullScreenAdView{s.format, s.unit, std::max(0.0, s.closesAt - core_->clock->Now())};
}

void LocalAdService::RequestClose() {
    std::lock_guard lock(core_->mutex);
    if (!core_->showing) return;
    Core::Showing& s = *core_->showing;
    // A reward already applied is kept. With the reward at 5 and the close at 5.5, closing at 3
    // cancels the reward, while closing at 5.2 only brings the close forward. Once a close has
    // been applied `showing` is empty, so a reward that follows the close cannot be cancelled
    // here.
    s.record->cancelled = !s.record->earned;
    s.closesAt = core_->clock->Now();
    // Queues a close due now; the timed one stays queued and is turned away by FinishShowing.
    s.close(0.0);
}

BannerAdView LocalAdService::Banner() const {
    std::lock_guard lock(core_->mutex);
    BannerAdView view;
    // Each match overwrites the last, so of several visible banners the one created latest is
    // reported.
    for (const auto& weak : core_->banners)
        if (auto b = weak.lock(); b && !b->destroyed && b->loaded && b->visible)
            view = {true, b->heightPx};
    return view;
}

const AdSettings& LocalAdService::settings() const {
    return core_->settings;
}

}  // namespace ps
