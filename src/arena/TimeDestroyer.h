// TimeDestroyer: gives its object back to its pool (or destroys it, when it did not come from a
// pool) a fixed number of game seconds after each activation.
#pragma once

#include "arena/Poolable.h"

namespace ps {

class TimeDestroyer : public Component {
public:
    float _time = 1.0f;

    void onEnabled() override;
    void DestroyByTime();
    // The Poolable of the same object, looked up until one is found, then cached.
    Poolable* poolable();

    static void Reflect(TypeBuilder<TimeDestroyer>& t);

private:
    Ref<Poolable> _poolable;
};

}  // namespace ps
