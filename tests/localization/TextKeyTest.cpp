/*
 * Pins down how text keys print, compare and hash, and that a view made of borrowed strings
 * behaves like the key it spells.
 */
#include "localization/TextKey.h"

#include <gtest/gtest.h>

namespace ps::QvTools {
namespace {

using Eq = TextKey::EqualityComparer;

TEST(TextKeyTest, PrintsFirstPartInBracketsThenTheRest) {
    EXPECT_EQ(TextKey().ToString(), "");
    EXPECT_EQ(TextKey(std::vector<std::string>{}).ToString(), "");
    EXPECT_EQ(TextKey("title").ToString(), "[title]");
    EXPECT_EQ(TextKey(std::vector<std::string>{"a", "b", "c"}).ToString(), "[a], b, c");
}

TEST(TextKeyTest, EqualityIsPartByPartAndAKeyWithoutPartsEqualsNothing) {
    // A default key and a key built from an empty list differ: the first is unequal even to
    // itself, the second equals another empty list.
    const TextKey none;
    EXPECT_FALSE(Eq::Equals(none, none));
    EXPECT_FALSE(Eq::Equals(none, TextKey(std::vector<std::string>{})));
    EXPECT_TRUE(
        Eq::Equals(TextKey(std::vector<std::string>{}), TextKey(std::vector<std::string>{})));
    EXPECT_TRUE(Eq::Equals(TextKey("a"), TextKey(std::vector<std::string>{"a"})));
    // An empty part still counts as a part.
    EXPECT_FALSE(Eq::Equals(TextKey("a"), TextKey(std::vector<std::string>{"a", ""})));
    EXPECT_FALSE(Eq::Equals(TextKey("a"), TextKey("A")));  // ordinal, case matters
}

TEST(TextKeyTest, AViewHashesAndComparesLikeTheKeyItSpells) {
    const TextKey key(std::vector<std::string>{"title", "menu", "x"});
    const std::string_view more[] = {"menu", "x"};
    const TextKeyView view{"title", more};
    // Equal hashes are what lets a hash table find a stored key from a view.
    EXPECT_EQ(Eq::GetHashCode(key), Eq::GetHashCode(view));
    EXPECT_TRUE(Eq::Equals(key, view));
    // The span is cut to "menu", so the view has two parts against three.
    EXPECT_FALSE(Eq::Equals(key, TextKeyView{"title", std::span(more, 1)}));
    EXPECT_FALSE(Eq::Equals(TextKey(), TextKeyView{"title", {}}));
    // 19 * 31 + h(part), wrapping in 32 bits.
    const auto part = static_cast<std::uint32_t>(std::hash<std::string_view>{}("a"));
    EXPECT_EQ(Eq::GetHashCode(TextKey("a")), 19u * 31u + part);
}

}  // namespace
}  // namespace ps::QvTools
