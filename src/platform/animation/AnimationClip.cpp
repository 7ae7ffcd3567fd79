/*
 * Turns a running state time into clip-local time and blends the keyframes around it into a pose,
 * leaving channels without keys as the caller set them.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>

namespace ps {
namespace {

// Index of the last key with time <= t, for keys sorted by time (t inside the key range).
template <typename Key>
size_t SegmentStart(const std::vector<Key>& keys, float t) {
    // Finds the first key later than t and steps back one: keys at 0, 1 and 3 with t = 1 give 2 -
    // 1 = 1.
    const auto it = std::upper_bound(keys.begin(), keys.end(), t,
                                     [](float time, const Key& k) { return time < k.time; });
    return static_cast<size_t>(it - keys.begin()) - 1;
}

template <typename Key, typename Mix>
auto SampleKeys(const std::vector<Key>& keys, float t, Mix mix) {
    // The two early returns leave t strictly between the end keys, so keys[i + 1] exists and a
    // single key never reaches the blend. The list must not be empty.
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    const size_t i = SegmentStart(keys, t);
    const Key& k0 = keys[i];
    const Key& k1 = keys[i + 1];
    return mix(k0.value, k1.value, (t - k0.time) / (k1.time - k0.time));
}

Vec3 MixVec3(const Vec3& a, const Vec3& b, float u) {
    return a + (b - a) * u;
}
Quat MixQuat(const Quat& a, const Quat& b, float u) {
    return glm::slerp(a, b, u);
}

}  // namespace

float AnimationClip::LocalTime(double stateTime) const {
    if (stateTime <= 0.0) return 0.0f;
    if (!loop) return static_cast<float>(std::min(stateTime, static_cast<double>(length)));
    // Wrapped in double and narrowed afterwards, so long-running loops keep their precision:
    // length 2 and state time 5 give 1.
    const double wrapped = std::fmod(stateTime, static_cast<double>(length));
    return static_cast<float>(wrapped);
}

void AnimationClip::Sample(float t, Pose& pose) const {
    for (const PartTrack& track : tracks) {
        PartPose& out = pose.parts[static_cast<size_t>(track.part)];
        if (!track.position.empty()) out.position = SampleKeys(track.position, t, MixVec3);
        if (!track.rotation.empty()) out.rotation = SampleKeys(track.rotation, t, MixQuat);
        if (!track.scale.empty()) out.scale = SampleKeys(track.scale, t, MixVec3);
    }
}

}  // namespace ps
