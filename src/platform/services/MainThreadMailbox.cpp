/*
 * Queues callbacks from any thread and runs them in a batch on the thread that drains.
 */
#include "platform/services/MainThreadMailbox.h"

namespace ps {

void MainThreadMailbox::Expect() {
    std::lock_guard lock(mutex_);
    ++expected_;
}

void MainThreadMailbox::Post(std::function<void()> callback, bool fulfils) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(callback));
        // Under the same lock as the push, so Drain can't see the count reach zero before the
        // callback is queued.
        if (fulfils && expected_ > 0) --expected_;
    }
    arrived_.notify_all();
}

std::size_t MainThreadMailbox::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [&] { return expected_ == 0; });
        batch.swap(queue_);
    }
    // Runs unlocked, so a callback may itself call Post or Expect.
    for (auto& callback : batch)
        if (callback) callback();
    return batch.size();
}

std::size_t MainThreadMailbox::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace ps
