/*
 * Adds the arena's components to the global type registry, from the pools to props, barrels and
 * coins. Each class is listed under a string equal to its own name.
 */
#include "arena/RegisterArenaTypes.h"

#include "arena/Barrel.h"
#include "arena/Coin.h"
#include "arena/DropableCoin.h"
#include "arena/IdleSpin.h"
#include "arena/LinesPool.h"
#include "arena/LootContainer.h"
#include "arena/ObjectPooler.h"
#include "arena/Poolable.h"
#include "arena/Prop.h"
#include "arena/TimeDestroyer.h"
#include "contracts/TriggerEventReceiver.h"

namespace ps {

void RegisterArenaTypes() {
    auto& types = TypeRegistry::Global();
    types.Register<Poolable>("Poolable");
    types.Register<ObjectPooler>("ObjectPooler");
    types.Register<LinesPool>("LinesPool");
    types.Register<TimeDestroyer>("TimeDestroyer");
    types.Register<TriggerEventReceiver>("TriggerEventReceiver");
    types.Register<Prop>("Prop");
    types.Register<Barrel>("Barrel");
    types.Register<LootContainer>("LootContainer");
    types.Register<Coin>("Coin");
    // Registered beside its base class: its Reflect calls Coin::ReflectAs first, so it offers the
    // coin's fields and operations as well as its own.
    types.Register<DropableCoin>("DropableCoin");
    types.Register<IdleSpin>("IdleSpin");
}

}  // namespace ps
