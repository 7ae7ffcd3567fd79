/*
 * Turns strikes into a brief eye offset that fades linearly to nothing. Kick sets the amplitude
 * and restarts the timer, Advance runs it down, and Offset works out the displacement from the
 * time left without changing state. Reduced motion blocks both Kick and Offset.
 */
#include "camera/CameraShake.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/prefs/PrefsStore.h"

namespace ps {

namespace {
constexpr float kKickAmplitude = 0.12f;  // [m] for strength 1
}  // namespace


void CameraShake::Kick(float strength) {
    if (reducedMotion_ || !(strength > 0.0f) || !std::isfinite(strength)) return;
    // Only what is left of the old jolt carries over: a second strength 1 kick with 0.09 s left
    // gives 0.06 + 0.12 = 0.18 m.
    const float now = shaking() ? amplitude_ * (left_ / kDuration) : 0.0f;
    amplitude_ = std::min(now + kKickAmplitude * strength, kMaxAmplitude);
    left_ = kDuration;
    phase_ = 0.0f;
}

void CameraShake::Advance(float realDelta) {
    if (!(realDelta > 0.0f) || !std::isfinite(realDelta)) return;
    left_ = std::max(0.0f, left_ - realDelta);
    phase_ += realDelta;
}

Vec3 CameraShake::Offset(const Vec3& right, const Vec3& up) const {
    if (reducedMotion_ || !shaking()) return Vec3(0.0f);
    // Two unrelated frequencies, so the jolt is not a straight line; fading out linearly.
    const float fade = amplitude_ * (left_ / kDuration);
    return right * (fade * std::sin(phase_ * 97.0f)) + up * (fade * 0.7f * std::cos(phase_ * 71.0f));
}

void CameraShake::ReadPreference(const PrefsStore& prefs) {
    const std::int32_t value = prefs.GetInt(kReducedMotionKey, 0);
    // This runs every frame, so remembering the last bad value keeps it from flooding the log.
    if (value != 0 && value != 1 && value != warnedValue_) {
        warnedValue_ = value;
        log::Warn("preference '{}' holds {}, not 0 or 1: motion stays on", kReducedMotionKey, value);
    }
    SetReducedMotion(value == 1);
}

void CameraShake::SetReducedMotion(bool on) {
    reducedMotion_ = on;
    if (on) left_ = 0.0f;
}

}  // namespace ps
