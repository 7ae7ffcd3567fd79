/*
 * Starts a timer on each activation and, when it runs out, returns the object to its pool or
 * destroys it if it has no Poolable.
 */
#include "arena/TimeDestroyer.h"

#include "platform/scene/Engine.h"

namespace ps {

void TimeDestroyer::Reflect(TypeBuilder<TimeDestroyer>& t) {
    t.Field("_time", &TimeDestroyer::_time).AtLeast(0.0);
    t.Operation("DestroyByTime", &TimeDestroyer::DestroyByTime);
}

void TimeDestroyer::onEnabled() {
    Invoke("DestroyByTime", _time);
}

Poolable* TimeDestroyer::poolable() {
    if (!_poolable) _poolable = GetComponent<Poolable>();
    return _poolable.get();
}

void TimeDestroyer::DestroyByTime() {
    Poolable* p = poolable();
    if (!p) {
        engine().Destroy(object());
        return;
    }
    // Drops a call still pending after an early direct call, which could otherwise hit the copy's
    // next use.
    CancelInvoke("DestroyByTime");
    p->ReturnToPool();
}

}  // namespace ps
