// Registers the screen manager and the shared interface components (base screen, click sounds,
// the toast) with the type registry; the game's own screens register from screens/.
#pragma once

namespace ps {
void RegisterGameUiTypes();
}
