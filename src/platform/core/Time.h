// The engine's clocks. Game time advances by the frame delta scaled by the time scale; real time
// is unscaled. Physics runs in fixed steps of fixedDeltaTime game seconds. The engine advances
// the clocks once at the start of every frame; inside a fixed step deltaTime() reports the fixed
// step. Main thread only.
#pragma once

#include <cstdint>

namespace ps {

class Time {
public:
    // Longest frame the game clock accepts: a long hitch costs at most this much game time, so
    // the fixed steps it needs stay bounded (a third of a second is 17 steps of 0.02 s).
    static constexpr double kMaxDeltaTime = 1.0 / 3.0;

    double time() const { return gameTime_; }            // game seconds since start
    double realTime() const { return realTime_; }        // real seconds since start
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    float timeScale() const { return timeScale_; }
    std::uint64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    // Negative or non-finite scales are refused (kept as they were).
    void SetTimeScale(float scale);
    void SetFixedDeltaTime(float seconds);

    // Starts a frame that took realDelta seconds of real time.
    void BeginFrame(double realDelta);

    // True while another fixed step is due this frame; consumes it.
    bool TakeFixedStep();
    void SetInFixedStep(bool on) { inFixedStep_ = on; }

    // A freshly activated scene starts its fixed steps as a fresh game does: only this frame's
    // time is owed, whatever the scene before it left over, so a round plays the same whatever
    // came before it.
    void RestartFixedSteps() { fixedAccumulator_ = deltaTime_; }

    void Reset() { *this = Time{}; }

private:
    double gameTime_ = 0.0;
    double realTime_ = 0.0;
    double fixedAccumulator_ = 0.0;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float timeScale_ = 1.0f;
    float fixedDeltaTime_ = 0.02f;
    std::uint64_t frameCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace ps
