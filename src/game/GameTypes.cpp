#include "game/GameTypes.h"

#include "arena/ArenaTypes.h"

namespace ps {

void RegisterGameTypes() { RegisterArenaTypes(); }

}  // namespace ps
