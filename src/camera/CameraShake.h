// CameraShake: the small jolt the view takes when the player's strike lands, and the
// reduced-motion preference that turns it (and the other flying and pulsing effects) off.
// It sits with the camera but moves nothing in the scene: the renderer adds Offset() to the eye
// it draws from, so the camera object the stick reads stays where the game put it.
// Plain class, main thread only; advanced in real time so a paused game still settles.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/Math.h"

namespace ps {

class PrefsStore;

// The stored preference: 1 stills the camera shake, the charge ring's pulse and the score
// popups' rise; absent or 0 leaves them on.
inline constexpr std::string_view kReducedMotionKey = "reduced_motion";

class CameraShake {
public:
    static constexpr float kDuration = 0.18f;   // [s] real time a kick lasts
    static constexpr float kMaxAmplitude = 0.25f;  // [m] a kick never moves the eye further

    // A strike lands: `strength` 1 is a normal hit (0.12 m); kicks overlapping add up to the
    // cap. Ignored while reduced motion is on, and for a strength that is not positive.
    void Kick(float strength = 1.0f);
    void Advance(float realDelta);
    // Where the eye is moved this frame, along the view's right and up (unit vectors).
    Vec3 Offset(const Vec3& right, const Vec3& up) const;

    // Reads kReducedMotionKey (every frame, so a later settings panel applies at once). Any value
    // but 0 or 1 reads as 0, with one warning per value met.
    void ReadPreference(const PrefsStore& prefs);
    void SetReducedMotion(bool on);
    bool reducedMotion() const { return reducedMotion_; }
    bool shaking() const { return left_ > 0.0f; }

private:
    bool reducedMotion_ = false;
    float amplitude_ = 0.0f;  // [m] at the start of the current kick
    float left_ = 0.0f;       // [s] of it still to run
    float phase_ = 0.0f;      // [s] since it started
    std::int32_t warnedValue_ = 0;  // the bad stored value last warned about
};

}  // namespace ps
