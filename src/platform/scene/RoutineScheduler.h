// The routine scheduler: owns every running routine's coroutine frame and resumes routines when
// their wait is over. The engine calls ResumeFrameWaits in the routines phase of each frame and
// ResumeEndOfFrame at its end. Routines started during a pass first resume in a later pass.
// A routine whose owning component has been freed ends without resuming.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Routine.h"

namespace ps {

class Time;

struct RoutineState {
    Routine::Handle handle;
    Ref<Component> owner;  // a routine whose owner was freed is ended, never resumed
    bool owned = false;
    RoutineWait wait = RoutineWait::None;
    double wakeAt = 0.0;              // game or real seconds, by wait kind
    std::uint64_t earliestFrame = 0;  // never resumes before this frame
    bool running = false;
    bool finished = false;
    bool stopRequested = false;
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();

    std::shared_ptr<RoutineState> Start(Routine routine, Component* owner);
    void Stop(RoutineState& state);
    void Stop(const RoutineHandle& handle);

    void ResumeFrameWaits();
    void ResumeEndOfFrame();

    std::size_t RunningCount() const;
    // Stops every routine (used when the engine shuts down).
    void StopAll();

private:
    void Resume(RoutineState& state);
    void Finish(RoutineState& state);
    void Compact();

    const Time& time_;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    bool needsCompact_ = false;
};

}  // namespace ps
