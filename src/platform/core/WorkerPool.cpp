#include "platform/core/WorkerPool.h"

#include <algorithm>

namespace ps {

WorkerPool::WorkerPool(std::size_t threads) : threadCount_(std::max<std::size_t>(threads, 1)) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void WorkerPool::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // Threads come with the first job, so a program that never needs one starts none.
        while (threads_.size() < threadCount_) threads_.emplace_back([this] { Work(); });
    }
    wake_.notify_one();
}

void WorkerPool::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and everything queued has run
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

WorkerPool& WorkerPool::Shared() {
    static WorkerPool pool(kSharedThreads);
    return pool;
}

}  // namespace ps
