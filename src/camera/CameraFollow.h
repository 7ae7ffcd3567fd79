// CameraFollow: the game camera. It keeps itself at _offset from its target (the player's
// fighter), catching up at _smoothSpeed per second, and plays its scripted moves by tweening
// _offset: the win shot, the wide shot of the ultimate (held, then back to the start offset) and
// the same wide shot for a jump trap. It never turns. A target that falls below y = -5 is let go
// of and the camera is detached from its parent.
// Life cycle: _startOffset captured at onBegin; tweens on _offset are killed when it is destroyed.
// Threading: main thread only; tweens and delayed calls advance in the engine's frame.
#pragma once

#include <functional>

#include "platform/render/CameraTargetFollower.h"
#include "platform/tween/Ease.h"

namespace ps {

class CameraFollow : public CameraTargetFollower {
public:
    static constexpr float kLostTargetHeight = -5.0f;  // [m] below this the target is let go of

    Vec3 _offset{0.0f};
    float _smoothSpeed = 0.0f;  // [1/s]
    Vec3 _winOffset{0.0f, 6.0f, -7.4f};
    float _winAnimDuration = 1.5f;  // [s]
    Ease _animType = Ease::Linear;
    Vec3 _ultimateOffset{0.0f, 19.7f, -22.5f};
    float _ultimateAnimDuration = 1.0f;  // [s]
    float _returnDelay = 0.5f;           // [s]
    Ease _ultimateAnimType = Ease::Linear;

    const Vec3& startOffset() const { return _startOffset; }

    // Move to the win shot.
    void WinAnim();
    // Move to the wide shot, hold, return: the return starts retutnDelay seconds after the call
    // when retutnDelay > 0, else _returnDelay seconds after the move out has finished.
    void UltimateAnim(float retutnDelay);
    // Move to the wide shot, hold _returnDelay, return.
    void JumpTrapAnim();
    // Move back to _startOffset (also the delayed call the wide-shot moves schedule).
    void ToStartPos();

    void onBegin() override;
    void onTick() override;

    static void Reflect(TypeBuilder<CameraFollow>& t);

protected:
    void FollowTarget(float deltaTime) override;

private:
    void MoveOffset(const Vec3& end, float duration, Ease ease, std::function<void()> onComplete);

    Vec3 _startOffset{0.0f};
};

}  // namespace ps
