// Runs the game without window or audio device: a fixed frame time, so a seeded run repeats bit
// for bit, then a one-line summary on stdout. Returns the process exit code.
#pragma once

#include "app/Options.h"

namespace ps::app {

int RunHeadless(const Options& options);

}  // namespace ps::app
