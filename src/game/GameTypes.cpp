#include "game/GameTypes.h"

#include "arena/ArenaTypes.h"
#include "platform/ui/UiTypes.h"

namespace ps {

void RegisterGameTypes() {
    RegisterArenaTypes();
    RegisterUiTypes();
}

}  // namespace ps
