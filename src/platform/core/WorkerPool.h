// A few long-lived worker threads for the short jobs that start-up and scene loads push off the
// main thread (a scene file's parse, the sound clips, the font atlas). The threads are made on
// the first job and live until the pool goes; jobs run in the order they were given.
//
// Why not a thread per job (std::async): in the browser a thread that ends returns to the page's
// thread pool only when the main thread goes back to the page's event loop, which a headless run
// never does; a thread per scene load then runs the pool dry after a few rounds and the game
// hangs. A fixed set of threads never runs out.
//
// Thread safety: Run may be called from any thread. A job must not wait for another job of the
// same pool (with every thread waiting, nothing would run).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace ps {

class WorkerPool {
public:
    static constexpr std::size_t kSharedThreads = 2;

    explicit WorkerPool(std::size_t threads);
    ~WorkerPool();  // runs what is queued, then joins the threads
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues `job`; the future gives its result (or rethrows what it threw).
    template <class F>
    std::future<std::invoke_result_t<std::decay_t<F>>> Run(F&& job) {
        using R = std::invoke_result_t<std::decay_t<F>>;
        auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(job));
        std::future<R> result = task->get_future();
        Post([task] { (*task)(); });
        return result;
    }

    std::size_t threadCount() const { return threadCount_; }

    // The program's pool (kSharedThreads threads), for jobs of any subsystem. Never reset: it
    // keeps no state between jobs, and its threads outlive every engine.
    static WorkerPool& Shared();

private:
    void Post(std::function<void()> job);
    void Work();

    const std::size_t threadCount_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;  // started by the first Post
};

}  // namespace ps
