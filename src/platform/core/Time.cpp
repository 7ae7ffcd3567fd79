/*
 * Advances the clocks by each frame's delta and hands out the fixed steps it pays for. Scaled time
 * collects in an accumulator, each step taken subtracts from it, and the remainder carries into
 * the next frame.
 */
#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace ps {

void Time::SetTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0.0f) {
        log::Error("time scale {} refused: it must be a finite number >= 0", scale);
        return;
    }
    timeScale_ = scale;
}

void Time::SetFixedDeltaTime(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0f) {
        log::Error("fixed step {} refused: it must be a finite number > 0", seconds);
        return;
    }
    fixedDeltaTime_ = seconds;
}

void Time::BeginFrame(double realDelta) {
    if (!std::isfinite(realDelta) || realDelta < 0.0) realDelta = 0.0;
    ++frameCount_;
    unscaledDeltaTime_ = static_cast<float>(realDelta);
    realTime_ += realDelta;
    // Capped before scaling: a 1 s hitch at scale 2 adds 2/3 s of game time, while real time gains
    // the full second.
    const double scaled = std::min(realDelta, kMaxDeltaTime) * timeScale_;
    deltaTime_ = static_cast<float>(scaled);
    gameTime_ += scaled;
    fixedAccumulator_ += scaled;
}

bool Time::TakeFixedStep() {
    // A hair of tolerance keeps 0.02 s frames at exactly one step each despite rounding.
    if (fixedAccumulator_ + 1e-6 < fixedDeltaTime_) return false;
    // The tolerance can leave this slightly below zero, so the next step repays it.
    fixedAccumulator_ -= fixedDeltaTime_;
    return true;
}

}  // namespace ps
