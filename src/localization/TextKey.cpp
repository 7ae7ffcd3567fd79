/*
 * Hashes, compares and prints composite keys, held either as an owned list or as views. Both
 * GetHashCode overloads must give equal parts the same hash, or a view could not find its owned
 * key in a hash table.
 */
#include "localization/TextKey.h"

#include <functional>

namespace ps::QvTools {

namespace {

std::uint32_t PartHash(std::string_view part) {
    // Hashing through string_view gives owned strings and views the same value, which is then cut
    // to 32 bits.
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(part));
}

constexpr std::uint32_t kSeed = 19;
constexpr std::uint32_t kFactor = 31;

}  // namespace

const std::vector<std::string>& TextKey::parts() const {
    static const std::vector<std::string> none;
    return _allKeys ? *_allKeys : none;
}

std::string TextKey::ToString() const {
    const auto& list = parts();
    if (list.empty()) return "";
    std::string text;
    text.append("[").append(list.front()).append("]");
    for (std::size_t i = 1; i < list.size(); ++i) text.append(", ").append(list[i]);
    return text;
}

std::uint32_t TextKey::EqualityComparer::GetHashCode(const TextKey& key) {
    std::uint32_t hash = kSeed;
    for (const std::string& part : key.parts()) hash = hash * kFactor + PartHash(part);
    return hash;
}

std::uint32_t TextKey::EqualityComparer::GetHashCode(const TextKeyView& key) {
    // Equals the first pass of the loop in the overload above: 19 * 31 = 589, plus the hash of the
    // first part.
    std::uint32_t hash = kSeed * kFactor + PartHash(key.first);
    for (std::string_view part : key.more) hash = hash * kFactor + PartHash(part);
    return hash;
}

bool TextKey::EqualityComparer::Equals(const TextKey& a, const TextKey& b) {
    return a._allKeys && b._allKeys && *a._allKeys == *b._allKeys;
}

bool TextKey::EqualityComparer::Equals(const TextKey& a, const TextKeyView& b) {
    if (!a._allKeys) return false;
    const auto& list = *a._allKeys;
    // The size test comes first: it rejects an empty list before front() is called on it.
    if (list.size() != b.more.size() + 1 || list.front() != b.first) return false;
    for (std::size_t i = 0; i < b.more.size(); ++i) {
        if (list[i + 1] != b.more[i]) return false;
    }
    return true;
}

}  // namespace ps::QvTools
