#include "game/GameTypes.h"

#include "arena/ArenaTypes.h"
#include "platform/physics/PhysicsTypes.h"

namespace ps {

void RegisterGameTypes() {
    RegisterPhysicsTypes();
    RegisterArenaTypes();
}

}  // namespace ps
