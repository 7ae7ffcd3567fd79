// Registers the game's interface components (screens, HUD, scoreboard rows, click sounds,
// navigation markers, the toast) with the type registry.
#pragma once

namespace ps {
void RegisterGameUiTypes();
}
