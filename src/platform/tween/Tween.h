// The tween service's stored items: a single tween (a float or Vec3 track eased over a duration)
// and a sequence (a timeline of child tweens and callbacks). Internal to TweenService.
// Life cycle: owned by a TweenService slot from creation until the service releases it.
// Threading: main thread only, like the service.
#pragma once

#include "platform/core/Math.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenId.h"

#include <functional>
#include <variant>
#include <vector>

namespace ps::tween {

struct FloatTrack {
    std::function<float()> get;
    std::function<void(float)> set;
    float start = 0.0f;
    float end = 0.0f;
};

struct Vec3Track {
    std::function<Vec3()> get;
    std::function<void(const Vec3&)> set;
    Vec3 start{0.0f};
    Vec3 end{0.0f};
};

struct Tween {
    std::variant<FloatTrack, Vec3Track> track;
    float duration = 0.0f;  // [s], >= 0
    float delay = 0.0f;     // [s], >= 0, part of `elapsed`
    float elapsed = 0.0f;   // [s] on the tween's clock, delay included
    Ease ease = Ease::Linear;
    bool started = false;  // the start value has been read from the getter
};

struct SequenceStep {
    float start = 0.0f;       // [s] on the sequence's timeline
    TweenId child;            // a child tween, or null for a callback step
    std::function<void()> callback;
    bool done = false;
};

// Steps are kept in timeline order: every step starts no earlier than the one before it.
struct Sequence {
    std::vector<SequenceStep> steps;
    float cursor = 0.0f;      // [s] end of the timeline so far (where the next Append goes)
    float lastStart = 0.0f;   // [s] start of the last step or interval (where Join goes)
    float elapsed = 0.0f;     // [s]
    std::size_t firstPending = 0;  // steps before this index are done
};

}  // namespace ps::tween
