/*
 * Smoothly trails a target and plays camera moves by changing the offset it trails at. MoveOffset
 * tweens _offset while FollowTarget keeps chasing target plus _offset, so a scripted move and the
 * following work together. The wide shots chain move, hold and ToStartPos through the tween's
 * completion callback and a delayed call; WinAnim has no way back of its own.
 */
#include "camera/CameraFollow.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/tween/EaseField.h"
#include "platform/tween/TweenService.h"

namespace ps {

void CameraFollow::Reflect(TypeBuilder<CameraFollow>& t) {
    ReflectFollowerFields(t);
    t.Field("_offset", &CameraFollow::_offset);
    t.Field("_smoothSpeed", &CameraFollow::_smoothSpeed).AtLeast(0);
    t.Field("_winOffset", &CameraFollow::_winOffset);
    t.Field("_winAnimDuration", &CameraFollow::_winAnimDuration).AtLeast(0);
    t.Field("_animType", &CameraFollow::_animType);
    t.Field("_ultimateOffset", &CameraFollow::_ultimateOffset);
    t.Field("_ultimateAnimDuration", &CameraFollow::_ultimateAnimDuration).AtLeast(0);
    t.Field("_returnDelay", &CameraFollow::_returnDelay).AtLeast(0);
    t.Field("_ultimateAnimType", &CameraFollow::_ultimateAnimType);
    t.Operation("WinAnim", &CameraFollow::WinAnim);
    t.Operation("JumpTrapAnim", &CameraFollow::JumpTrapAnim);
    t.Operation("ToStartPos", &CameraFollow::ToStartPos);
}

void CameraFollow::onBegin() {
    CameraTargetFollower::onBegin();
    // ToStartPos returns to this value, so a later change to _offset does not alter where the wide
    // shots end.
    _startOffset = _offset;
}

void CameraFollow::FollowTarget(float deltaTime) {
    if (!target) return;
    const Vec3 desired = target->position() + _offset;
    // The share of the remaining gap closed in this step: speed 5 and 0.02 s give 0.1, a tenth of
    // the way. A 0.5 s step would give 2.5; the clamp makes it 1, so the camera lands on the
    // desired point instead of overshooting.
    const float factor = std::clamp(_smoothSpeed * deltaTime, 0.0f, 1.0f);
    object().SetPosition(glm::mix(object().position(), desired, factor));
}

void CameraFollow::onTick() {
    if (target && target->position().y < kLostTargetHeight) {
        object().SetParent(nullptr, true);
        SetTarget(nullptr);
    }
}

void CameraFollow::MoveOffset(const Vec3& end, float duration, Ease ease,
                              std::function<void()> onComplete) {
    auto tween = engine().tweens().TweenVec3([this] { return _offset; },
                                             [this](const Vec3& v) { _offset = v; }, end, duration);
    tween.SetEase(ease).SetTarget(this);
    if (onComplete) tween.OnComplete(std::move(onComplete));
}

void CameraFollow::WinAnim() {
    MoveOffset(_winOffset, _winAnimDuration, _animType, nullptr);
}

void CameraFollow::UltimateAnim(float retutnDelay) {
    // The hold begins only when the move out is done, so that move's duration is subtracted: a
    // delay of 3 with a 1 s move holds for 2 s. Zero or less selects _returnDelay unchanged.
    const float hold = retutnDelay > 0.0f ? retutnDelay - _ultimateAnimDuration : _returnDelay;
    MoveOffset(_ultimateOffset, _ultimateAnimDuration, _ultimateAnimType,
               [this, hold] { Invoke("ToStartPos", hold); });
}

void CameraFollow::JumpTrapAnim() {
    MoveOffset(_ultimateOffset, _ultimateAnimDuration, _ultimateAnimType,
               [this] { Invoke("ToStartPos", _returnDelay); });
}

void CameraFollow::ToStartPos() {
    // The way back takes the wide shot's duration but the easing of the win shot.
    MoveOffset(_startOffset, _ultimateAnimDuration, _animType, nullptr);
}

}  // namespace ps
