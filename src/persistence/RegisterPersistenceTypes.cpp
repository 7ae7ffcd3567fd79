/*
 * Ties three component classes to their names in the global registry.
 */
#include "persistence/RegisterPersistenceTypes.h"

#include "persistence/Initializer.h"
#include "persistence/Loading.h"
#include "persistence/SocialAnalytics.h"

namespace ps {

void RegisterPersistenceTypes() {
    // Bound by reference, so the registrations reach the shared registry, not a copy.
    auto& types = TypeRegistry::Global();
    types.Register<Loading>("Loading");
    types.Register<Initializer>("Initializer");
    types.Register<SocialAnalytics>("SocialAnalytics");
}

}  // namespace ps
