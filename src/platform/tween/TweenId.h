// Identity of one tween or sequence inside a TweenService: a slot index plus that slot's
// generation, so an id of a finished or killed item never matches a later item in the same slot.
// Life cycle: a plain value; it stays safe to hold after the item is gone. Threading: a value.
#pragma once

#include <cstdint>

namespace ps {

struct TweenId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live item

    bool IsNull() const { return generation == 0; }
    friend bool operator==(TweenId, TweenId) = default;
};

}  // namespace ps
