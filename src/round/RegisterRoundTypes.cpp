/*
 * Ties the round's component classes to string names in the global registry; the strings stand
 * apart from the class names, so renaming a class leaves its registered name as it was.
 */
#include "round/RegisterRoundTypes.h"

#include "round/GameManager.h"
#include "round/Kostil.h"
#include "round/Level.h"
#include "round/LevelPace.h"
#include "round/LevelSounds.h"
#include "round/LevelsController.h"

namespace ps {

void RegisterRoundTypes() {
    auto& types = TypeRegistry::Global();
    types.Register<Level>("Level");
    types.Register<LevelPace>("LevelPace");
    types.Register<LevelsController>("LevelsController");
    types.Register<Kostil>("Kostil");
    types.Register<GameManager>("GameManager");
    types.Register<LevelSounds>("LevelSounds");
}

}  // namespace ps
