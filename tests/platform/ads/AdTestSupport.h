// Test helper for the ad service: a thread-safe journal of the callbacks that arrived, with the
// thread each came on, and a service on a hand-driven clock.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/LocalAdService.h"

namespace ps::test {

class AdJournal {
public:
    void Add(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
        if (std::this_thread::get_id() == mainThread_) ++onMainThread_;
    }
    std::vector<std::string> Take() {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }
    int onMainThread() const {
        std::lock_guard lock(mutex_);
        return onMainThread_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    int onMainThread_ = 0;
    const std::thread::id mainThread_ = std::this_thread::get_id();
};

inline std::string ErrorText(const AdError& e) {
    static const char* names[] = {"internal", "invalid",  "network",
                                  "noFill",   "notReady", "showing"};
    return names[static_cast<int>(e.code)];
}

// Subscribes the journal to every event of an ad, writing "<prefix>.<event>".
inline void Listen(InterstitialEvents& ev, AdJournal& j, const std::string& p = "inter") {
    ev.OnLoaded.Subscribe([&j, p] { j.Add(p + ".loaded"); });
    ev.OnFailedToLoad.Subscribe([&j, p](AdError e) { j.Add(p + ".failedToLoad:" + ErrorText(e)); });
    ev.OnOpening.Subscribe([&j, p] { j.Add(p + ".opening"); });
    ev.OnClosed.Subscribe([&j, p] { j.Add(p + ".closed"); });
    ev.OnFailedToShow.Subscribe([&j, p](AdError e) { j.Add(p + ".failedToShow:" + ErrorText(e)); });
}
inline void Listen(RewardedVideoEvents& ev, AdJournal& j) {
    ev.OnLoaded.Subscribe([&j] { j.Add("video.loaded"); });
    ev.OnFailedToLoad.Subscribe([&j](AdError e) { j.Add("video.failedToLoad:" + ErrorText(e)); });
    ev.OnOpening.Subscribe([&j] { j.Add("video.opening"); });
    ev.OnStarted.Subscribe([&j] { j.Add("video.started"); });
    ev.OnFailedToShow.Subscribe([&j](AdError e) { j.Add("video.failedToShow:" + ErrorText(e)); });
    ev.OnRewarded.Subscribe([&j](AdReward r) {
        j.Add("video.rewarded:" + r.type + ":" + std::to_string(static_cast<int>(r.amount)));
    });
    ev.OnClosed.Subscribe([&j] { j.Add("video.closed"); });
}

// A local service on its own clock; Advance moves the clock and waits for the deliveries due.
struct AdRig {
    explicit AdRig(AdSettings settings = Quick(), std::uint64_t seed = 7)
        : clock(std::make_shared<AdClock>()), service(std::move(settings), seed, clock) {}

    // Round timings that make timelines easy to read.
    static AdSettings Quick() {
        AdSettings s;
        s.fillRate = 1.0;
        s.initLatency = 0.5;
        s.loadLatency = 1.0;
        s.showLength = 5.0;
        s.closeDelay = 0.5;
        return s;
    }
    void Advance(double seconds) {
        clock->Advance(seconds);
        service.Settle();
    }

    std::shared_ptr<AdClock> clock;
    LocalAdService service;
    AdJournal journal;
};

}  // namespace ps::test
