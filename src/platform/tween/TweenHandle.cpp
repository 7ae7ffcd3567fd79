/*
 * Configures one tween in place inside the service, looking its id up on every call; an id that is
 * stale or names a sequence finds nothing, and the call then has no effect.
 */
#include "platform/tween/TweenHandle.h"

#include "platform/core/Log.h"
#include "platform/tween/TweenService.h"

#include <cmath>

namespace ps {

// FindTween accepts only a live tween's id; the service's IsActive adds that its target is not
// gone.
bool TweenHandle::IsActive() const {
    return service_ != nullptr && service_->FindTween(id_) && service_->IsActive(id_);
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (tween::Tween* tw = service_ ? service_->FindTween(id_) : nullptr) tw->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    tween::Tween* tw = service_ ? service_->FindTween(id_) : nullptr;
    if (tw == nullptr) return *this;
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        log::Error("tween delay {} is not a finite, non-negative number of seconds; using 0",
                   seconds);
        seconds = 0.0f;
    }
    // Counted on the tween's own clock: with delay 1 and duration 2 the end value is due at 3.
    // AddStep reads the delay when it places the tween, so a later change does not move the
    // sequence's cursor.
    tw->delay = seconds;
    return *this;
}

TweenHandle& TweenHandle::SetRealTime(bool realTime) {
    if (service_ && service_->FindTween(id_)) service_->Find(id_)->realTime = realTime;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (service_ && service_->FindTween(id_)) service_->Find(id_)->onComplete = std::move(callback);
    return *this;
}

TweenHandle& TweenHandle::SetTarget(const void* target, RefSlot life) {
    if (service_ && service_->FindTween(id_)) {
        service_->Find(id_)->target = target;
        service_->Find(id_)->life = life;
    }
    return *this;
}

bool TweenHandle::Kill(bool complete) {
    return service_ && service_->Kill(*this, complete);
}

}  // namespace ps
