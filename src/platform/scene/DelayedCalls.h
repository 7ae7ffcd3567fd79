// Delayed calls: run a component's registered operation by name after some game seconds.
// Due calls run in the routines phase of the frame, earliest first (ties in the order they were
// made); a call made during a frame runs in a later frame at the earliest. Calls survive the
// object's deactivation; destroying the component drops them, and a call whose component was
// freed by any path (a scene unload included) never runs. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/registry/TypeRegistry.h"

namespace ps {

class Component;
class Time;

class DelayedCalls {
public:
    explicit DelayedCalls(const Time& time) : time_(time) {}

    // Returns false (and logs) when the component has no operation of that name.
    bool Add(Component& target, std::string_view operation, double seconds);
    void Cancel(const Component& target, std::string_view operation);
    void CancelAll(const Component& target);
    bool IsPending(const Component& target, std::string_view operation) const;
    std::size_t PendingCount() const { return waiting_.size() + fresh_.size(); }

    void RunDue();

private:
    struct Call {
        Ref<Component> target;  // a call whose target was freed is dropped unrun
        std::string operation;
        const Operation* op;
        double dueAt;
        std::uint64_t earliestFrame;
        std::uint64_t order;
    };
    template <typename Match>
    void Drop(Match match);

    const Time& time_;
    // Calls that may run from this frame on, a min-heap on (due time, order), so a frame pops
    // what falls due instead of searching every call for each one it runs.
    std::vector<Call> waiting_;
    // Calls made since the frame's pass began (or since the last pass): they join the heap at
    // the next pass, which keeps a call made during a pass, even one already due, for later.
    std::vector<Call> fresh_;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace ps
