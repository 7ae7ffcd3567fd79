// LevelsController: the level registry of the game scene. _levels holds every level in play
// order; Init (called once by the round controller when it sets the round up, after it has
// subscribed to OnLevelComplete) activates the level to play, _testCurrentLevel or else the
// stored "current_level", and passes that level's OnPropsDestroy on to the handlers subscribed
// to OnLevelComplete at that moment (a copy: later subscribers are not called).
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Event.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class Level;

class LevelsController : public Component {
public:
    static constexpr std::int32_t kNoTestLevel = -1;

    std::vector<Ref<Level>> _levels;                // play order, index 0 first
    std::int32_t _testCurrentLevel = kNoTestLevel;  // a level index that wins over the stored one
    Event<> OnLevelComplete;                        // the current level's counted props are gone

    // The number of levels (0 without a list).
    std::int32_t LevelsAmount() const { return static_cast<std::int32_t>(_levels.size()); }
    void Init();
    // The activated level, or null before Init (or when Init found no level to activate).
    Level* currentLevel() const;

    static void Reflect(TypeBuilder<LevelsController>& t);

private:
    Ref<Level> _currentLevel;
};

}  // namespace ps
