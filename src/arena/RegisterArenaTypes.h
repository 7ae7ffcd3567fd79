// Registers the arena's component types with the type registry.
#pragma once

namespace ps {
void RegisterArenaTypes();
}
