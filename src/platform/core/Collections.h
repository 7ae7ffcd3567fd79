// Collection helpers used across the game: Each walks a sequence in order, Enumerated pairs
// every item with its index counting from 0. Plain iteration; neither may be used to change the
// sequence while walking it.
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>

namespace ps {

template <typename Sequence, typename Action>
void Each(Sequence&& sequence, Action&& action) {
    for (auto&& item : sequence) action(item);
}

template <typename Sequence>
class EnumeratedView {
public:
    explicit EnumeratedView(Sequence& s) : sequence_(s) {}

    template <typename It>
    struct Iterator {
        It it;
        std::size_t index;
        bool operator!=(const Iterator& other) const { return it != other.it; }
        void operator++() { ++it, ++index; }
        auto operator*() const { return std::pair<decltype(*it), std::size_t>(*it, index); }
    };

    auto begin() { return Iterator<decltype(std::begin(sequence_))>{std::begin(sequence_), 0}; }
    auto end() { return Iterator<decltype(std::end(sequence_))>{std::end(sequence_), 0}; }

private:
    Sequence& sequence_;
};

// for (auto [item, index] : Enumerated(list)) ...
template <typename Sequence>
EnumeratedView<Sequence> Enumerated(Sequence& sequence) {
    return EnumeratedView<Sequence>(sequence);
}

}  // namespace ps
