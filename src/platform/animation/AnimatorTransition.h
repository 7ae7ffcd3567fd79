// A transition of an animator state machine: a target state, the conditions on parameters that
// must all hold, an optional exit time and the cross-fade duration.
// Immutable data inside the shared controller asset; parameter and state references are
// indices resolved (and checked) at load.
#pragma once

#include <cstdint>
#include <vector>

namespace ps {

enum class ConditionMode : std::uint8_t {
    If,        // bool / trigger is set
    IfNot,     // bool / trigger is not set
    Greater,   // int / float  > threshold
    Less,      // int / float  < threshold
    Equals,    // int / float == threshold
    NotEqual,  // int / float != threshold
};

struct Condition {
    int param = 0;  // index into the controller's parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;  // for int parameters an integral value
};

struct Transition {
    int target = 0;  // index into the controller's states
    std::vector<Condition> conditions;
    bool hasExitTime = false;
    float exitTime = 0.0f;             // normalised time of the source state [Limit: 0..1000]
    float duration = 0.0f;             // cross-fade [s] [Limit: 0..3600]; 0 switches at once
    bool canTransitionToSelf = false;  // any-state transitions only: may re-enter the current state
};

}  // namespace ps
