// Registers the off-screen markers' manager (NavigationManager) with the type registry; called
// from RegisterGameTypes.
#pragma once

namespace ps {
void RegisterMarkerTypes();
}
