// Runs the game in its window: SDL events into Input and the pointer queue, Engine::Frame with
// real frame times (or a fixed 1/60 s for --frames / --screenshot runs), then the scene, the UI
// and the developer overlay. Returns the process exit code: 0, 2 for a scene that fails to
// load, 3 when no window can be opened (no display), 1 when the screenshot cannot be written.
// Main thread only.
#pragma once

#include "app/Options.h"

namespace ps::app {

int RunWindowed(const Options& options);

}  // namespace ps::app
