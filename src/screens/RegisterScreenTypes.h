// Registers the game's screens (HUD and its scoreboard rows, main menu, win and lose popups)
// with the type registry; called from RegisterGameTypes.
#pragma once

namespace ps {
void RegisterScreenTypes();
}
