/*
 * Keeps a flat, unsorted list of named operations to run later on components. Add resolves the
 * name once and stores the operation with its due time, earliest frame and running number; RunDue,
 * called once per frame, picks the due ones out in time order.
 */
#include "platform/scene/DelayedCalls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Component.h"

namespace ps {

bool DelayedCalls::Add(Component& target, std::string_view operation, double seconds) {
    const TypeInfo* type = target.type();
    const Operation* op = type ? type->FindOperation(operation) : nullptr;
    if (!op) {
        log::Error("delayed call: {} has no operation '{}'", target.typeName(), operation);
        return false;
    }
    // A NaN, infinite or negative delay counts as zero.
    if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
    // Added at time 2.0 in frame 10 with 0.5 seconds, a call is due at 2.5 and not before frame
    // 11. The operation is kept by pointer, so it must outlive the call.
    calls_.push_back({Ref<Component>(&target), std::string(operation), op, time_.time() + seconds,
                      time_.frameCount() + 1, nextOrder_++});
    return true;
}

void DelayedCalls::Cancel(const Component& target, std::string_view operation) {
    // Removes every pending call of that name on this component, duplicates included.
    std::erase_if(calls_,
                  [&](const Call& c) { return c.target == &target && c.operation == operation; });
}

void DelayedCalls::CancelAll(const Component& target) {
    std::erase_if(calls_, [&](const Call& c) { return c.target == &target; });
}

bool DelayedCalls::IsPending(const Component& target, std::string_view operation) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
        return c.target == &target && c.operation == operation;
    });
}

void DelayedCalls::RunDue() {
    const double now = time_.time() + 1e-6;  // same clock tolerance as routines
    const std::uint64_t frame = time_.frameCount();
    // One at a time: a call may cancel or add others, so the list is searched anew each round.
    std::uint64_t lastOrderBefore = nextOrder_;  // calls made during this pass wait
    std::erase_if(calls_, [](const Call& c) { return !c.target; });
    for (;;) {
        auto best = calls_.end();
        for (auto it = calls_.begin(); it != calls_.end(); ++it) {
            if (it->order >= lastOrderBefore || it->dueAt > now || frame < it->earliestFrame)
                continue;
            if (best == calls_.end() || it->dueAt < best->dueAt ||
                (it->dueAt == best->dueAt && it->order < best->order))
                best = it;
        }
        if (best == calls_.end()) return;
        // Copied and erased before it runs, since the operation may add or cancel calls and so
        // invalidate the iterator.
        Call call = *best;
        calls_.erase(best);
        if (Component* target = call.target.get()) (*call.op)(*target);
    }
}

}  // namespace ps
