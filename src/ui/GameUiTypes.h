// Registers the game's user-interface components (NavigationManager) with the type registry.
// Called once at start-up from RegisterGameTypes(), main thread.
#pragma once

namespace ps {

void RegisterGameUiTypes();

}  // namespace ps
