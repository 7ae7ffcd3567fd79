// An animation clip: keyframed local transforms per part, a length, a loop flag and timed events.
// Clips are immutable once loaded (they live inside the shared controller asset), so sampling
// and event queries are const and may run on any thread.
#pragma once

#include "platform/animation/Pose.h"
#include "platform/core/Math.h"

#include <cmath>
#include <string>
#include <vector>

namespace ps {

struct Vec3Key {
    float time = 0.0f;  // [s], within [0, clip length]
    Vec3 value{0.0f};
};

struct QuatKey {
    float time = 0.0f;  // [s]
    Quat value = IdentityQuat();
};

// The keys of one part. A channel without keys leaves that channel of the pose untouched
// (the caller starts from the rest pose). Keys are sorted by strictly increasing time.
struct PartTrack {
    int part = 0;  // index into the controller's part list
    std::vector<Vec3Key> position;
    std::vector<QuatKey> rotation;  // slerp between neighbours: keep them < 180 degrees apart
    std::vector<Vec3Key> scale;
};

// Calls the component operation `op` when playback crosses `time`.
struct ClipEvent {
    float time = 0.0f;  // [s], within [0, clip length]
    std::string op;
};

struct AnimationClip {
    std::string name;
    float length = 1.0f;  // [s] [Limit: > 0, <= 3600]
    bool loop = false;
    std::vector<PartTrack> tracks;
    std::vector<ClipEvent> events;  // sorted by time

    // Clip-local time of a state time [s]: wrapped into [0, length) for a looping clip,
    // clamped to [0, length] otherwise.
    float LocalTime(double stateTime) const;

    // Writes every keyed channel of every track at clip-local time `t` into `pose`
    // (linear interpolation, rotations slerped; before the first key / after the last key the
    // end key holds).
    void Sample(float t, Pose& pose) const;

    // Calls fn(const ClipEvent&) for each event whose time playback crosses while the state
    // time goes from `from` to `to` [s] (from <= to): times in (from, to], or [from, to] when
    // `includeFrom` (the first advance after entering, so that events at 0 fire). A looping
    // clip reports each crossing in time order, across wraps; when the span covers a whole
    // loop or more, each event is reported exactly once (a hitch does not replay a clip).
    template <typename Fn>
    void ForEachEventCrossed(double from, double to, bool includeFrom, Fn&& fn) const;
};

template <typename Fn>
void AnimationClip::ForEachEventCrossed(double from, double to, bool includeFrom, Fn&& fn) const {
    if (events.empty() || to < from) return;
    const auto inRange = [includeFrom](double e, double a, double b) {
        return (includeFrom ? e >= a : e > a) && e <= b;
    };
    if (!loop) {
        for (const ClipEvent& ev : events) {
            if (inRange(ev.time, from, to)) fn(ev);
        }
        return;
    }
    const double len = length;
    if (to - from >= len) {
        for (const ClipEvent& ev : events) fn(ev);
        return;
    }
    // Shift both ends into the loop that `from` lies in; `b` then lies below 2 * len.
    const double loopStart = std::floor(from / len) * len;
    const double a = from - loopStart;
    const double b = to - loopStart;
    for (const ClipEvent& ev : events) {
        if (inRange(ev.time, a, b)) fn(ev);
    }
    if (b >= len) {
        // Crossed the wrap: events of the next loop up to b - len (all below a, so no repeat).
        for (const ClipEvent& ev : events) {
            if (ev.time <= b - len) fn(ev);
        }
    }
}

}  // namespace ps
