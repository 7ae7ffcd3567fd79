// A state of an animator state machine: the clip it plays, its playback speed, the behaviours
// the game attaches to it (by name) and its outgoing transitions, checked in order.
// Immutable data inside the shared controller asset.
#pragma once

#include "platform/animation/AnimatorTransition.h"

#include <string>
#include <vector>

namespace ps {

struct AnimatorState {
    static constexpr int kNoParam = -1;

    std::string name;
    int clip = 0;                         // index into the controller's clips
    float speed = 1.0f;                   // playback rate [Limit: 0..100]
    int speedParam = kNoParam;            // float parameter multiplying `speed`, or kNoParam
    std::vector<std::string> behaviours;  // created by name by the game when the state is entered
    std::vector<Transition> transitions;
};

}  // namespace ps
