#include "game/GameTypes.h"

#include "arena/ArenaTypes.h"
#include "platform/input/InputTypes.h"
#include "platform/render/RenderTypes.h"

namespace ps {

void RegisterGameTypes() {
    RegisterArenaTypes();
    RegisterRenderTypes();
    RegisterInputTypes();
}

}  // namespace ps
