// Registers the advertising component types with the type registry.
#pragma once

namespace ps {
void RegisterAdsTypes();
}
