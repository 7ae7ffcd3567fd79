/*
 * Adds the computer fighter, its mover and its three states to the global type registry, each
 * under its class name.
 */
#include "ai/RegisterAiTypes.h"

#include "ai/Ai.h"
#include "ai/AiMove.h"
#include "ai/ChaseState.h"

namespace ps {

void RegisterAiTypes() {
    auto& types = TypeRegistry::Global();
    types.Register<Ai>("Ai");
    types.Register<AiMove>("AiMove");
    types.Register<IdleState>("IdleState");
    types.Register<ChaseState>("ChaseState");
    types.Register<DeathState>("DeathState");
}

}  // namespace ps
