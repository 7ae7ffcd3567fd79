// Small value handle to a tween sequence: a timeline of tweens, intervals and callbacks.
// Life cycle: copyable; it must not outlive its service. Once the sequence has finished or been
// killed the handle is harmless: IsActive() is false and every call does nothing.
// Threading: main thread only, like the service.
#pragma once

#include "platform/core/Ref.h"

#include "platform/tween/TweenHandle.h"
#include "platform/tween/TweenId.h"

#include <functional>

namespace ps {

class TweenService;

class SequenceHandle {
public:
    SequenceHandle() = default;
    SequenceHandle(TweenService* service, TweenId id) : service_(service), id_(id) {}

    bool IsActive() const;
    TweenId Id() const { return id_; }

    // Takes a fresh tween (never advanced yet) over: it starts when the sequence so far has
    // ended. Its delay and duration are read now; configure it before appending.
    SequenceHandle& Append(TweenHandle tween);
    // Takes a fresh tween over and starts it together with the previously appended step.
    SequenceHandle& Join(TweenHandle tween);
    // [s] empty time at the end of the timeline. NaN or negative is logged and taken as 0.
    SequenceHandle& AppendInterval(float seconds);
    // Called when the timeline reaches the current end of the sequence.
    SequenceHandle& AppendCallback(std::function<void()> callback);

    SequenceHandle& SetRealTime(bool realTime);
    SequenceHandle& OnComplete(std::function<void()> callback);
    SequenceHandle& SetTarget(const void* target, RefSlot life = {});
    // A scene object or component as the target: the item also dies when it is freed.
    template <SlotOwner T>
    SequenceHandle& SetTarget(const T* target) {
        return SetTarget(static_cast<const void*>(target), target ? target->refSlot() : RefSlot{});
    }

    bool Kill(bool complete = false);

private:
    TweenService* service_ = nullptr;
    TweenId id_;
};

}  // namespace ps
