// TextKey: the composite key of a text entry, an ordered list of strings. The first part is the
// entry's name, the others are its extra key parts. A default key has no part list at all and
// equals nothing (not even another default key). Plain value; no shared state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ps::QvTools {

// A key seen through views, for lookups that must not allocate: `first` followed by `more`.
struct TextKeyView {
    std::string_view first;
    std::span<const std::string_view> more;
};

class TextKey {
public:
    TextKey() = default;  // no part list
    TextKey(std::string single) : _allKeys(std::vector<std::string>{std::move(single)}) {}
    TextKey(const char* single) : TextKey(std::string(single)) {}
    TextKey(std::vector<std::string> parts) : _allKeys(std::move(parts)) {}

    bool hasParts() const { return _allKeys.has_value(); }
    // The parts in order; empty for a key without a part list.
    const std::vector<std::string>& parts() const;
    operator const std::vector<std::string>&() const { return parts(); }

    // "" without parts, else "[first]" followed by ", part" for every further part.
    std::string ToString() const;

    // Ordinal, part by part; the hash starts at 19 and becomes hash * 31 + the part's hash for
    // each part (32-bit, wrapping). Transparent, so a table of keys can be probed by a view.
    struct EqualityComparer {
        using is_transparent = void;

        static std::uint32_t GetHashCode(const TextKey& key);
        static std::uint32_t GetHashCode(const TextKeyView& key);
        static bool Equals(const TextKey& a, const TextKey& b);
        static bool Equals(const TextKey& a, const TextKeyView& b);

        // Hasher and equality predicate for hash containers.
        std::size_t operator()(const TextKey& key) const { return GetHashCode(key); }
        std::size_t operator()(const TextKeyView& key) const { return GetHashCode(key); }
        bool operator()(const TextKey& a, const TextKey& b) const { return Equals(a, b); }
        bool operator()(const TextKey& a, const TextKeyView& b) const { return Equals(a, b); }
        bool operator()(const TextKeyView& a, const TextKey& b) const { return Equals(b, a); }
    };

private:
    std::optional<std::vector<std::string>> _allKeys;
};

}  // namespace ps::QvTools
