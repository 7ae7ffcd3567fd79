/*
 * Enters the surface and agent component types in the global type registry, each under its class
 * name.
 */
#include "platform/navigation/NavigationTypes.h"

#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSurface.h"

namespace ps {

void RegisterNavigationTypes() {
    auto& types = TypeRegistry::Global();
    types.Register<NavMeshSurface>("NavMeshSurface");
    types.Register<NavMeshAgent>("NavMeshAgent");
}

}  // namespace ps
