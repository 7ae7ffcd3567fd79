// Mailbox: hands work from other threads to the main thread. Any thread posts an action; the
// main thread drains the box at one fixed point of the frame and runs the actions there, in the
// order they were posted. Posters hold a weak handle: posting to a box that is gone (its owner
// destroyed, the engine shut down) drops the action quietly instead of touching freed memory.
//
// Threading: Post and Poster::Post from any thread; Drain, Clear and destruction on the owner's
// thread (the main thread). An action runs on the draining thread, so it may touch scene objects;
// an action that outlives what it points to must hold it by Ref and check it first.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ps {

class Mailbox {
    struct State;

public:
    using Action = std::function<void()>;

    // A cheap copyable handle for posting from another thread; it does not keep the box alive.
    class Poster {
    public:
        Poster() = default;
        // Queues `action` for the next drain; false (and `action` dropped) when the box is gone.
        bool Post(Action action) const;

    private:
        friend class Mailbox;
        explicit Poster(std::weak_ptr<State> state) : state_(std::move(state)) {}
        std::weak_ptr<State> state_;
    };

    Mailbox();
    ~Mailbox();  // later posts are dropped; queued actions are dropped unrun
    Mailbox(const Mailbox&) = delete;
    Mailbox& operator=(const Mailbox&) = delete;

    Poster poster() const { return Poster(state_); }
    void Post(Action action) { poster().Post(std::move(action)); }

    // Runs every action posted before the call, in post order, and returns how many ran.
    // Actions posted meanwhile (by a running action or another thread) wait for the next drain,
    // so one drain does bounded work. An action must not throw. A drain called from inside a
    // running action does nothing. Drains reuse their storage: a steady frame allocates nothing.
    std::size_t Drain();
    // Drops the queued actions unrun.
    void Clear();
    std::size_t pending() const;

private:
    struct State {
        std::mutex mutex;
        std::vector<Action> queue;
        bool open = true;
    };
    std::shared_ptr<State> state_;
    std::vector<Action> batch_;  // the drain's half of a double buffer; owner's thread only
    bool draining_ = false;
};

}  // namespace ps
