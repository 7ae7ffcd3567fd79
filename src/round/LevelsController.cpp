#include "round/LevelsController.h"

#include "persistence/StaticData.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "round/Level.h"

namespace ps {

void LevelsController::Reflect(TypeBuilder<LevelsController>& t) {
    t.Field("_levels", &LevelsController::_levels);
    t.Field("_testCurrentLevel", &LevelsController::_testCurrentLevel).AtLeast(kNoTestLevel);
    t.Operation("Init", &LevelsController::Init);
}

Level* LevelsController::currentLevel() const {
    return _currentLevel.get();
}

void LevelsController::Init() {
    std::int32_t index = _testCurrentLevel;
    if (index == kNoTestLevel) index = StaticData::CurrentLevel();
    // The round controller wraps the stored index; a value outside the list is bad data, and
    // nothing is activated for it.
    if (index < 0 || index >= LevelsAmount()) {
        log::Error("LevelsController '{}': level {} is not in the list of {} levels",
                   object().name(), index, LevelsAmount());
        return;
    }
    Level* level = _levels[static_cast<std::size_t>(index)].get();
    if (!level) {
        log::Error("LevelsController '{}': level {} is missing", object().name(), index);
        return;
    }
    level->object().SetActive(true);
    _currentLevel = level;
    // The subscribers of this moment, in their order: a copy of the list, not a link to it.
    const Event<> complete = OnLevelComplete;
    if (complete.HasSubscribers())
        level->OnPropsDestroy.Subscribe([complete] { complete.Raise(); });
}

}  // namespace ps
