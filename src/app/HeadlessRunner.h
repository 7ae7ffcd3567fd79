// Runs the game without window or audio device: a fixed frame time, so a seeded run repeats bit
// for bit, then a one-line summary on stdout. Returns the process exit code.
#pragma once

#include <string>

#include "app/Options.h"

namespace ps {
class Engine;
}

namespace ps {
class Engine;
}

namespace ps::app {

int RunHeadless(const Options& options);

// Synthesises the sound clips of assets/sounds into the engine's sound manager; bad recipes are
// logged and skipped.
void LoadSounds(Engine& engine);

// Checks every scene file before anything touches the saved data: "" when all load, else the
// first error (naming the file and field).
std::string ValidateScenes(Engine& engine);

}  // namespace ps::app
