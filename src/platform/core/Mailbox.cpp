#include "platform/core/Mailbox.h"

#include <utility>

namespace ps {

bool Mailbox::Poster::Post(Action action) const {
    const std::shared_ptr<State> state = state_.lock();
    if (!state || !action) return false;
    std::lock_guard lock(state->mutex);
    if (!state->open) return false;
    state->queue.push_back(std::move(action));
    return true;
}

Mailbox::Mailbox() : state_(std::make_shared<State>()) {}

Mailbox::~Mailbox() {
    std::deque<Action> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->open = false;
        dropped.swap(state_->queue);
    }
    // `dropped` dies here, on the owner's thread, outside the lock.
}

std::size_t Mailbox::Drain() {
    std::deque<Action> batch;
    {
        std::lock_guard lock(state_->mutex);
        batch.swap(state_->queue);
    }
    for (Action& action : batch) action();
    return batch.size();
}

void Mailbox::Clear() {
    std::deque<Action> dropped;
    std::lock_guard lock(state_->mutex);
    dropped.swap(state_->queue);
}

std::size_t Mailbox::pending() const {
    std::lock_guard lock(state_->mutex);
    return state_->queue.size();
}

}  // namespace ps
