#include "platform/scene/DelayedCalls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Component.h"

namespace ps {

namespace {
// std::push_heap keeps the greatest first: "greater" makes the earliest call the top.
template <typename Call>
bool Later(const Call& a, const Call& b) {
    return a.dueAt > b.dueAt || (a.dueAt == b.dueAt && a.order > b.order);
}
}  // namespace

bool DelayedCalls::Add(Component& target, std::string_view operation, double seconds) {
    const TypeInfo* type = target.type();
    const Operation* op = type ? type->FindOperation(operation) : nullptr;
    if (!op) {
        log::Error("delayed call: {} has no operation '{}'", target.typeName(), operation);
        return false;
    }
    if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
    fresh_.push_back({Ref<Component>(&target), std::string(operation), op, time_.time() + seconds,
                      time_.frameCount() + 1, nextOrder_++});
    return true;
}

template <typename Match>
void DelayedCalls::Drop(Match match) {
    std::erase_if(fresh_, match);
    if (std::erase_if(waiting_, match) > 0)
        std::make_heap(waiting_.begin(), waiting_.end(), Later<Call>);
}

void DelayedCalls::Cancel(const Component& target, std::string_view operation) {
    Drop([&](const Call& c) { return c.target == &target && c.operation == operation; });
}

void DelayedCalls::CancelAll(const Component& target) {
    Drop([&](const Call& c) { return c.target == &target; });
}

bool DelayedCalls::IsPending(const Component& target, std::string_view operation) const {
    const auto matches = [&](const Call& c) {
        return c.target == &target && c.operation == operation;
    };
    return std::any_of(waiting_.begin(), waiting_.end(), matches) ||
           std::any_of(fresh_.begin(), fresh_.end(), matches);
}

void DelayedCalls::RunDue() {
    const double now = time_.time() + 1e-6;  // same clock tolerance as routines
    const std::uint64_t frame = time_.frameCount();
    Drop([](const Call& c) { return !c.target; });
    // Calls made before this frame join the heap; anything made from here on (by the calls
    // below, too) lands in fresh_ with a later earliest frame and waits.
    const auto ready = std::partition(fresh_.begin(), fresh_.end(), [frame](const Call& c) {
        return frame < c.earliestFrame;
    });
    for (auto it = ready; it != fresh_.end(); ++it) {
        waiting_.push_back(std::move(*it));
        std::push_heap(waiting_.begin(), waiting_.end(), Later<Call>);
    }
    fresh_.erase(ready, fresh_.end());
    // A call may cancel others (they leave the heap) or add more (they go to fresh_): the top is
    // read anew after each one.
    while (!waiting_.empty() && waiting_.front().dueAt <= now) {
        std::pop_heap(waiting_.begin(), waiting_.end(), Later<Call>);
        Call call = std::move(waiting_.back());
        waiting_.pop_back();
        if (Component* target = call.target.get()) (*call.op)(*target);
    }
}

}  // namespace ps
