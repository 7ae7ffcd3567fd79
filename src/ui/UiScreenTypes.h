// Registers the game's screen components (screen manager, HUD, scoreboard rows, click sounds)
// with the type registry.
#pragma once

namespace ps {
void RegisterUiScreenTypes();
}
