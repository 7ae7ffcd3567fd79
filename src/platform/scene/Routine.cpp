/*
 * Holds the parts of the coroutine wrapper that manage frame ownership, log escaped exceptions and
 * report whether a routine still runs.
 */
#include "platform/scene/Routine.h"

#include <exception>

#include "platform/core/Log.h"
#include "platform/scene/RoutineScheduler.h"

namespace ps {

// The exception stops here. The coroutine then reaches its final suspend point, so the scheduler
// sees it as done and cleans up as after a normal return.
void Routine::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        log::Error("routine ended by an exception: {}", e.what());
    } catch (...) {
        log::Error("routine ended by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

bool RoutineHandle::IsRunning() const {
    const auto state = state_.lock();
    // A routine that stops itself reports false at once, even while its current step is still
    // executing.
    return state && !state->finished && !state->stopRequested;
}

}  // namespace ps
