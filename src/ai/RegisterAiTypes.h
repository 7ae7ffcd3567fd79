// Registers the computer fighter's component types with the type registry.
#pragma once

namespace ps {
void RegisterAiTypes();
}
