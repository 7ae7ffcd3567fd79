/*
 * Owns started coroutines and resumes them when their wait is over. Resume runs one step, then
 * copies the wait the coroutine left in its promise into the state, where the two passes check it.
 * Finished entries stay in the list until a pass ends, because the passes walk by index while
 * steps may append new routines.
 */
#include "platform/scene/RoutineScheduler.h"

#include <algorithm>

#include "platform/core/Time.h"

namespace ps {

namespace {
// Game and real clocks are sums of frame deltas; the tolerance keeps "wait 2 s" at exactly
// 120 frames of 1/60 s instead of 121 when the sum lands a hair under 2.
constexpr double kClockTolerance = 1e-6;
}  // namespace

RoutineScheduler::~RoutineScheduler() {
    StopAll();
}

std::shared_ptr<RoutineState> RoutineScheduler::Start(Routine routine, Component* owner) {
    auto state = std::make_shared<RoutineState>();
    state->handle = routine.Release();
    state->owner = owner;
    // Remembers that there was an owner, so a pointer that is null later means the owner has gone,
    // not that the routine never had one.
    state->owned = owner != nullptr;
    routines_.push_back(state);
    Resume(*state);
    return state;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (auto state = handle.state_.lock()) Stop(*state);
}

void RoutineScheduler::Stop(RoutineState& state) {
    if (state.finished) return;
    // Destroying a coroutine that is not suspended is undefined behaviour, so a routine stopped
    // from within its own step is only marked; Resume finishes it afterwards.
    if (state.running) {
        state.stopRequested = true;  // the frame is destroyed once the routine suspends
        return;
    }
    Finish(state);
}

void RoutineScheduler::Finish(RoutineState& state) {
    if (state.finished) return;
    // Set before destroy(), since destructors of the coroutine's locals may stop this same routine
    // again and must find it finished.
    state.finished = true;
    if (state.handle) state.handle.destroy();
    state.handle = nullptr;
    needsCompact_ = true;
}

void RoutineScheduler::Resume(RoutineState& state) {
    state.running = true;
    state.handle.resume();
    state.running = false;
    if (state.stopRequested || state.handle.done()) {
        Finish(state);
        return;
    }
    auto& promise = state.handle.promise();
    state.wait = promise.wait;
    // A routine suspending in frame 10 can resume in frame 11 at the earliest, even after
    // WaitSeconds(0).
    state.earliestFrame = time_.frameCount() + 1;
    switch (state.wait) {
        case RoutineWait::GameSeconds:
            state.wakeAt = time_.time() + promise.seconds;
            break;
        case RoutineWait::RealSeconds:
            state.wakeAt = time_.realTime() + promise.seconds;
            break;
        case RoutineWait::EndOfFrame:
            // The current frame is allowed, so a wait begun during ticks ends in the same frame's
            // closing pass.
            state.earliestFrame = time_.frameCount();
            break;
        default:
            break;
    }
}

void RoutineScheduler::ResumeFrameWaits() {
    const std::uint64_t frame = time_.frameCount();
    const double gameNow = time_.time() + kClockTolerance;
    const double realNow = time_.realTime() + kClockTolerance;
    const std::size_t count = routines_.size();  // routines started during the pass wait
    for (std::size_t i = 0; i < count; ++i) {
        // This reference survives growth of routines_, because the vector holds shared pointers
        // and the state itself does not move.
        RoutineState& s = *routines_[i];
        if (s.finished || frame < s.earliestFrame) continue;
        if (s.owned && !s.owner) {
            Finish(s);
            continue;
        }
        bool due = false;
        switch (s.wait) {
            case RoutineWait::Frame:
                due = true;
                break;
            case RoutineWait::GameSeconds:
                // A 2 s wait begun at time 5 has wakeAt 7; a clock reading 6.9999999 still counts
                // as due thanks to the tolerance.
                due = gameNow >= s.wakeAt;
                break;
            case RoutineWait::RealSeconds:
                due = realNow >= s.wakeAt;
                break;
            // EndOfFrame waits are left for ResumeEndOfFrame.
            default:
                break;
        }
        if (due) Resume(*routines_[i]);
    }
    if (needsCompact_) Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
    const std::uint64_t frame = time_.frameCount();
    // Fixed up front: a routine started in this pass that awaits EndOfFrame is already eligible by
    // frame number, but waits for the next pass.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineState& s = *routines_[i];
        if (s.finished || s.wait != RoutineWait::EndOfFrame || frame < s.earliestFrame) continue;
        if (s.owned && !s.owner)
            Finish(s);
        else
            Resume(s);
    }
    if (needsCompact_) Compact();
}

void RoutineScheduler::Compact() {
    std::erase_if(routines_, [](const auto& s) { return s->finished; });
    needsCompact_ = false;
}

std::size_t RoutineScheduler::RunningCount() const {
    // Finished routines can linger until compaction, so the list's size would count too many.
    return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(),
                                                  [](const auto& s) { return !s->finished; }));
}

void RoutineScheduler::StopAll() {
    for (auto& s : routines_) Finish(*s);
    routines_.clear();
    needsCompact_ = false;
}

}  // namespace ps
