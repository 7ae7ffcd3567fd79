/*
 * Builds and steers one sequence by looking its id up in the service on every call, so a handle
 * whose sequence is gone finds nothing and changes nothing. The building calls place steps through
 * the stored cursor and lastStart, and like the setters return the handle itself for chaining.
 */
#include "platform/tween/SequenceHandle.h"

#include "platform/core/Log.h"
#include "platform/tween/TweenService.h"

#include <cmath>

namespace ps {

bool SequenceHandle::IsActive() const {
    return service_ != nullptr && service_->FindSequence(id_) != nullptr && service_->IsActive(id_);
}

SequenceHandle& SequenceHandle::Append(TweenHandle tween) {
    if (service_) service_->AddStep(id_, tween.Id(), false);
    return *this;
}

SequenceHandle& SequenceHandle::Join(TweenHandle tween) {
    if (service_) service_->AddStep(id_, tween.Id(), true);
    return *this;
}

SequenceHandle& SequenceHandle::AppendInterval(float seconds) {
    tween::Sequence* seq = service_ ? service_->FindSequence(id_) : nullptr;
    if (seq == nullptr) return *this;
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        log::Error(
            "sequence interval {} is not a finite, non-negative number of seconds; "
            "using 0",
            seconds);
        seconds = 0.0f;
    }
    // A Join after an interval starts together with the interval. With the cursor at 2, an
    // interval of 0.5 leaves lastStart 2 and cursor 2.5: Join goes to 2, Append to 2.5.
    seq->lastStart = seq->cursor;
    seq->cursor += seconds;
    return *this;
}

SequenceHandle& SequenceHandle::AppendCallback(std::function<void()> callback) {
    tween::Sequence* seq = service_ ? service_->FindSequence(id_) : nullptr;
    if (seq == nullptr) return *this;
    // The null child id marks a callback step; it takes no time, so the cursor stays.
    seq->steps.push_back({seq->cursor, TweenId{}, std::move(callback), false});
    seq->lastStart = seq->cursor;
    return *this;
}

// IsActive also fails once the target is gone, so from then on the setters do nothing.
SequenceHandle& SequenceHandle::SetRealTime(bool realTime) {
    if (IsActive()) service_->Find(id_)->realTime = realTime;
    return *this;
}

SequenceHandle& SequenceHandle::OnComplete(std::function<void()> callback) {
    if (IsActive()) service_->Find(id_)->onComplete = std::move(callback);
    return *this;
}

SequenceHandle& SequenceHandle::SetTarget(const void* target, RefSlot life) {
    if (IsActive()) {
        service_->Find(id_)->target = target;
        service_->Find(id_)->life = life;
    }
    return *this;
}

bool SequenceHandle::Kill(bool complete) {
    return service_ && service_->Kill(*this, complete);
}

}  // namespace ps
