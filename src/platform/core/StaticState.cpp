/*
 * Collects reset callbacks and replays them all in registration order.
 */
#include "platform/core/StaticState.h"

#include <vector>

namespace ps {

namespace {
std::vector<std::function<void()>>& Resets() {
    // Local static: built on first use, so namespace-scope registrations find it ready.
    static std::vector<std::function<void()>> resets;
    return resets;
}
}  // namespace

bool StaticState::Register(std::function<void()> reset) {
    Resets().push_back(std::move(reset));
    return true;
}

void StaticState::ResetAll() {
    for (auto& reset : Resets()) reset();
}

}  // namespace ps
