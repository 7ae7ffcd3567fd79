// Small value handle to one float or Vec3 tween, returned by TweenService::TweenFloat/TweenVec3.
// Life cycle: copyable; it must not outlive its service. Once the tween has finished or been
// killed the handle is harmless: IsActive() is false and every setter does nothing.
// Threading: main thread only, like the service.
#pragma once

#include "platform/core/Ref.h"

#include "platform/tween/Ease.h"
#include "platform/tween/TweenId.h"

#include <functional>

namespace ps {

class TweenService;

class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(TweenService* service, TweenId id) : service_(service), id_(id) {}

    bool IsActive() const;
    TweenId Id() const { return id_; }

    TweenHandle& SetEase(Ease ease);
    // [s] wait before the start value is read and the tween begins to move. NaN or negative is
    // logged as an error and taken as 0.
    TweenHandle& SetDelay(float seconds);
    // Advance with real time instead of game time (keeps running while the game is paused).
    // Ignored while the tween belongs to a sequence: the sequence's clock drives it.
    TweenHandle& SetRealTime(bool realTime);
    // Called once, after the end value was set (on finishing or on Kill with complete=true).
    TweenHandle& OnComplete(std::function<void()> callback);
    // Key for TweenService::KillTarget, usually the object whose value is tweened.
    TweenHandle& SetTarget(const void* target, RefSlot life = {});
    // A scene object or component as the target: the item also dies when it is freed.
    template <SlotOwner T>
    TweenHandle& SetTarget(const T* target) {
        return SetTarget(static_cast<const void*>(target), target ? target->refSlot() : RefSlot{});
    }

    // Same as TweenService::Kill(*this, complete).
    bool Kill(bool complete = false);

private:
    TweenService* service_ = nullptr;
    TweenId id_;
};

}  // namespace ps
