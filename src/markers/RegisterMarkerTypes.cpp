/*
 * Ties the name "NavigationManager" to its component class in the global registry.
 */
#include "markers/RegisterMarkerTypes.h"

#include "markers/NavigationManager.h"

namespace ps {

void RegisterMarkerTypes() { TypeRegistry::Global().Register<NavigationManager>("NavigationManager"); }

}  // namespace ps
