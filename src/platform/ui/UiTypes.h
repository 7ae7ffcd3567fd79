// Registers the UI component types with the type registry (called by RegisterGameTypes).
#pragma once

namespace ps {

void RegisterUiTypes();

}  // namespace ps
