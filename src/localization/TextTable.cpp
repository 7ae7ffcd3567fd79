/*
 * Stores each text in a hash map and keeps a list of pointers to its entries in insertion order,
 * so both lookups share one copy.
 */
#include "localization/TextTable.h"

namespace ps::QvTools {

void TextTable::Reserve(std::size_t entries) {
    texts_.reserve(entries);
    order_.reserve(entries);
}

bool TextTable::Add(TextKey key, std::string text) {
    auto [it, added] = texts_.try_emplace(std::move(key), std::move(text));
    // Only a new key joins the list, which keeps both containers equally long.
    if (added) order_.push_back(&*it);
    return added;
}

const std::string* TextTable::Find(const TextKeyView& key) const {
    const auto it = texts_.find(key);
    return it == texts_.end() ? nullptr : &it->second;
}

const std::string* TextTable::Find(const TextKey& key) const {
    const auto it = texts_.find(key);
    return it == texts_.end() ? nullptr : &it->second;
}

}  // namespace ps::QvTools
