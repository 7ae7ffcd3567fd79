// MainThreadMailbox: callbacks that services (or their worker threads) hand to the main thread.
// Post may be called from any thread; Drain runs on the main thread at one fixed point of the
// frame (PlatformServices, phase 3 "Input", docs/frame.md) and calls them in the order posted.
// A service that will post from a worker announces it first with Expect(): Drain then waits
// until every announced post has arrived, so a callback always lands in the frame after the
// request, whatever the threads' timing (seeded runs repeat exactly).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace ps {

class MainThreadMailbox {
public:
    // One post from a worker is on its way.
    void Expect();
    // Adds a callback; `fulfils` marks the post announced by Expect().
    void Post(std::function<void()> callback, bool fulfils = false);
    // Main thread: waits for announced posts, then calls everything posted until now; callbacks
    // posted while draining wait for the next Drain. Returns how many ran.
    std::size_t Drain();
    std::size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::function<void()>> queue_;
    std::size_t expected_ = 0;
};

}  // namespace ps
