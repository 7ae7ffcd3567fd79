// Registers the round flow's component types with the type registry.
#pragma once

namespace ps {
void RegisterRoundTypes();
}
