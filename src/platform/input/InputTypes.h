// Registers the input components (VirtualAxisSource) with the type registry. Called once at
// start-up from RegisterGameTypes(), main thread.
#pragma once

namespace ps {

void RegisterInputTypes();

}  // namespace ps
