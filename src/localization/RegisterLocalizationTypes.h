// Registers the localization package's component types with the type registry.
#pragma once

namespace ps {
void RegisterLocalizationTypes();
}
