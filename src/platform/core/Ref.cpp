#include "platform/core/Ref.h"

namespace ps {

// Slot 0 is the null slot: generation 0, never acquired, never released.
std::vector<std::uint32_t> RefTable::generations_{0};
std::vector<std::uint32_t> RefTable::free_;

RefSlot RefTable::Acquire() {
    if (!free_.empty()) {
        const std::uint32_t index = free_.back();
        free_.pop_back();
        return {index, generations_[index]};
    }
    // The table never shrinks, so the index in an old Ref stays within range.
    generations_.push_back(1);
    return {static_cast<std::uint32_t>(generations_.size() - 1), 1};
}

void RefTable::Release(RefSlot slot) {
    // Skipping index 0 keeps the null slot off the free list, where Acquire would hand it out.
    if (slot.index == 0 || slot.index >= generations_.size()) return;
    assert(generations_[slot.index] == slot.generation && "slot released twice");
    // Generation 0 belongs to the null slot alone: skip it when the counter wraps.
    std::uint32_t next = generations_[slot.index] + 1;
    if (next == 0) next = 1;
    generations_[slot.index] = next;
    free_.push_back(slot.index);
}

std::size_t RefTable::LiveCount() {
    return generations_.size() - 1 - free_.size();
}

}  // namespace ps
