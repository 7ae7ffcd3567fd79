// Process-wide state the game keeps in static fields (singletons, StaticData, shared pools)
// registers a reset here. Tests call ResetAll between cases; the game never does.
#pragma once

#include <functional>

namespace ps {

class StaticState {
public:
    // Registers a reset; returns true so it can initialise a static at namespace scope.
    static bool Register(std::function<void()> reset);
    static void ResetAll();
};

}  // namespace ps
