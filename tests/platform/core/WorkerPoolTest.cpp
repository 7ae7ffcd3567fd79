#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/core/WorkerPool.h"

using namespace ps;

namespace {

// Many more jobs than threads (a long run's scene loads): every one runs, on the pool's own
// threads only, and its result or its exception comes back through its future.
TEST(WorkerPool, RunsEveryJobOnItsFixedThreadsAndReturnsResultsAndErrors) {
    WorkerPool pool(2);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::vector<std::future<int>> results;
    for (int i = 0; i < 200; ++i)
        results.push_back(pool.Run([i, &mutex, &threads] {
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
            return i * i;
        }));
    auto failing = pool.Run([]() -> int { throw std::runtime_error("bad file"); });
    for (int i = 0; i < 200; ++i) EXPECT_EQ(results[static_cast<std::size_t>(i)].get(), i * i);
    EXPECT_THROW(failing.get(), std::runtime_error);
    EXPECT_LE(threads.size(), 2u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(WorkerPool, StartsNoThreadUntilTheFirstJobAndFinishesQueuedJobsWhenDestroyed) {
    std::atomic<int> ran{0};
    {
        WorkerPool idle(4);  // made and destroyed without a job: nothing to join
        EXPECT_EQ(idle.threadCount(), 4u);
    }
    {
        WorkerPool pool(1);
        for (int i = 0; i < 20; ++i)
            (void)pool.Run([&ran] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++ran;
            });
    }
    EXPECT_EQ(ran.load(), 20);
    EXPECT_EQ(WorkerPool(0).threadCount(), 1u);  // at least one thread, whatever is asked
}

}  // namespace
