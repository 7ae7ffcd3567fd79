/*
 * Puts the pool components, the timed return and the trigger receiver into the global type
 * registry, each under a string equal to its class name.
 */
#include "arena/ArenaTypes.h"

#include "arena/LinesPool.h"
#include "arena/ObjectPooler.h"
#include "arena/Poolable.h"
#include "arena/TimeDestroyer.h"
#include "arena/TriggerEventReceiver.h"

namespace ps {

void RegisterArenaTypes() {
    auto& types = TypeRegistry::Global();
    types.Register<Poolable>("Poolable");
    types.Register<ObjectPooler>("ObjectPooler");
    types.Register<LinesPool>("LinesPool");
    types.Register<TimeDestroyer>("TimeDestroyer");
    types.Register<TriggerEventReceiver>("TriggerEventReceiver");
}

}  // namespace ps
