/*
 * Moves actions between threads through a queue guarded by a mutex. Draining swaps the queue out
 * and runs it unlocked, so a running action can post without deadlock.
 */
#include "platform/core/Mailbox.h"

#include <utility>

namespace ps {

bool Mailbox::Poster::Post(Action action) const {
    const std::shared_ptr<State> state = state_.lock();
    if (!state || !action) return false;
    std::lock_guard lock(state->mutex);
    // A poster may have locked its weak handle just before the destructor closed the box.
    if (!state->open) return false;
    state->queue.push_back(std::move(action));
    return true;
}

Mailbox::Mailbox() : state_(std::make_shared<State>()) {}

Mailbox::~Mailbox() {
    std::vector<Action> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->open = false;
        dropped.swap(state_->queue);
    }
    // `dropped` dies here, on the owner's thread, outside the lock.
}

std::size_t Mailbox::Drain() {
    // A nested drain would swap `batch_` under the loop walking it.
    if (draining_) return 0;
    {
        std::lock_guard lock(state_->mutex);
        batch_.swap(state_->queue);  // the queue gets back last drain's emptied storage
    }
    draining_ = true;
    for (Action& action : batch_) action();
    draining_ = false;
    const std::size_t ran = batch_.size();
    batch_.clear();
    return ran;
}

void Mailbox::Clear() {
    std::vector<Action> dropped;
    // Declared after `dropped`, so the mutex is released before the actions are destroyed.
    std::lock_guard lock(state_->mutex);
    dropped.swap(state_->queue);
}

std::size_t Mailbox::pending() const {
    std::lock_guard lock(state_->mutex);
    return state_->queue.size();
}

}  // namespace ps
