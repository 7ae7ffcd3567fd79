#include "platform/scene/EnabledLists.h"

namespace ps {

// Numbers name types, not state: never reset (like the frame systems' slots).
std::size_t detail::NextEnabledListSlot() {
    static std::size_t next = 0;
    return next++;
}

}  // namespace ps
