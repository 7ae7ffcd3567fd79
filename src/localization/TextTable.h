// TextTable: the text of every entry by its composite key, remembering the order in which the
// entries were added (lookups by position follow it). Built once per read of the text resource
// and then only read; a lookup is one hash probe and allocates nothing. Not thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "localization/TextKey.h"

namespace ps::QvTools {

class TextTable {
public:
    using Entry = std::pair<const TextKey, std::string>;

    TextTable() = default;
    TextTable(TextTable&&) = default;
    TextTable& operator=(TextTable&&) = default;
    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;

    void Reserve(std::size_t entries);
    // Adds the entry at the end; false (and nothing changes) when an equal key is present.
    bool Add(TextKey key, std::string text);

    // The text for the key, or null.
    const std::string* Find(const TextKeyView& key) const;
    const std::string* Find(const TextKey& key) const;
    bool Contains(const TextKey& key) const { return Find(key) != nullptr; }

    std::size_t size() const { return order_.size(); }
    bool empty() const { return order_.empty(); }
    // The entry added index-th (0-based); index must be below size().
    const Entry& at(std::size_t index) const { return *order_.at(index); }

private:
    // Nodes of an unordered_map never move, so the order list can point at them.
    std::unordered_map<TextKey, std::string, TextKey::EqualityComparer, TextKey::EqualityComparer>
        texts_;
    std::vector<const Entry*> order_;
};

}  // namespace ps::QvTools
