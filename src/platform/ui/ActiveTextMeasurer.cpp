/*
 * Keeps one process-wide measurer pointer in a function-local static, which both accessors reach
 * by reference and a registered state reset sets back to null.
 */
#include "platform/ui/ActiveTextMeasurer.h"

#include "platform/core/StaticState.h"

namespace ps {

namespace {
const TextMeasurer*& Slot() {
    static const TextMeasurer* measurer = nullptr;
    static const bool registered = StaticState::Register([] { measurer = nullptr; });
    (void)registered;
    return measurer;
}
}  // namespace

const TextMeasurer* ActiveTextMeasurer() { return Slot(); }
void SetActiveTextMeasurer(const TextMeasurer* measurer) { Slot() = measurer; }

}  // namespace ps
