/*
 * Keeps pending pointer events in one static vector, appended to by Push and emptied by either
 * drain method in push order.
 */
#include "platform/input/PointerEvent.h"

#include "platform/core/StaticState.h"

namespace ps {

namespace {
std::vector<PointerEvent>& Queue() {
    static std::vector<PointerEvent> queue;
    static const bool registered = StaticState::Register([] { queue.clear(); });
    (void)registered;
    return queue;
}
}  // namespace

void PointerEvents::Push(const PointerEvent& event) { Queue().push_back(event); }

std::vector<PointerEvent> PointerEvents::Drain() {
    std::vector<PointerEvent> out;
    // Hands the storage itself to the caller, so the queue restarts without capacity, unlike in
    // DrainInto.
    out.swap(Queue());
    return out;
}

void PointerEvents::DrainInto(std::vector<PointerEvent>& out) {
    std::vector<PointerEvent>& queue = Queue();
    out.insert(out.end(), queue.begin(), queue.end());
    queue.clear();
}

std::size_t PointerEvents::Pending() { return Queue().size(); }

}  // namespace ps
