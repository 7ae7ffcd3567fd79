// The process-wide text measurer for UI layout: the windowed front end installs one backed by
// its font atlas at start-up and removes it before the atlas goes away; headless runs install
// none, and layout falls back to its own estimate. Main thread only.
#pragma once

#include "platform/ui/UiDrawData.h"

namespace ps {

// Null when no measurer is installed. The measurer is not owned.
const TextMeasurer* ActiveTextMeasurer();
void SetActiveTextMeasurer(const TextMeasurer* measurer);

}  // namespace ps
