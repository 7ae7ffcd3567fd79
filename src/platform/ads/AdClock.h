// AdClock: the time the local ad service's latencies and show lengths run on, in seconds. Ads
// run on real time (a paused game does not pause a video): AdServiceSystem sets it to the
// engine's real clock every frame, so a headless run with a fixed frame time repeats exactly;
// tests drive it by hand. It never goes back.
//
// Threading: Now from any thread; Set / Advance from the main thread. Listeners (the service's
// worker) hear every move, on the thread that moved it.
#pragma once

#include <mutex>

#include "platform/ads/AdEvent.h"

namespace ps {

class AdClock {
public:
    double Now() const {
        std::lock_guard lock(mutex_);
        return now_;
    }
    // Moves to `seconds` if that is later than now (NaN and earlier times are ignored).
    void Set(double seconds) {
        {
            std::lock_guard lock(mutex_);
            if (!(seconds > now_)) return;
            now_ = seconds;
        }
        OnMoved.Raise();
    }
    void Advance(double seconds) { Set(Now() + seconds); }

    AdEvent<> OnMoved;

private:
    mutable std::mutex mutex_;
    double now_ = 0.0;
};

}  // namespace ps
