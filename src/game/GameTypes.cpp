#include "game/GameTypes.h"

#include "arena/ArenaTypes.h"
#include "localization/LocalizationTypes.h"

namespace ps {

void RegisterGameTypes() {
    RegisterArenaTypes();
    RegisterLocalizationTypes();
}

}  // namespace ps
