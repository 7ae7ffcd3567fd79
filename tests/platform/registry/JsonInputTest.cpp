/*
 * Exercises the helpers that take in JSON text and report on it: cutting long input, describing a
 * value in a few words, reading an integer within a range, and parsing with errors that carry a
 * position and a path. Parsing returns either a value or an error text, and the tests check both
 * the wording and the length of that text. Input of a megabyte or more shows that messages stay
 * short and that the nesting limit holds.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/registry/JsonInput.h"

using namespace ps;

namespace {

TEST(JsonInput, QuotedInputIsCutAtACharacterBoundary) {
    EXPECT_EQ(QuoteInput("Coin"), "'Coin'");
    // Input of exactly the limit comes back uncut; the size note is added only beyond it.
    EXPECT_EQ(CutInput(std::string(kMaxQuotedBytes, 'a')), std::string(kMaxQuotedBytes, 'a'));
    const std::string cut = CutInput(std::string(2'000'000, 'a'));
    EXPECT_EQ(cut, std::string(kMaxQuotedBytes, 'a') + "... (2000000 bytes)");
    // Two-byte characters: the cut keeps whole ones.
    std::string accents;
    // Makes 200 bytes, which must exceed kMaxQuotedBytes or there would be no dots to find below.
    for (int i = 0; i < 100; ++i) accents += "\xC3\xA9";
    const std::string kept = CutInput(accents);
    const std::size_t prefix = kept.find("...");
    ASSERT_NE(prefix, std::string::npos);
    EXPECT_EQ(prefix % 2, 0u);
    // Two bytes before the dots stands the lead byte 0xC3, so the last character kept is complete.
    EXPECT_EQ(static_cast<unsigned char>(kept[prefix - 2]), 0xC3u);
}

TEST(JsonInput, DescribeNeverWritesOutATree) {
    // Only the top level is counted: the nested [2] and {} are one item each.
    EXPECT_EQ(DescribeJson(Json::parse("[1, [2], {}]")), "an array of 3 items");
    EXPECT_EQ(DescribeJson(Json::parse(R"({"a": 1})")), "an object of 1 field");
    EXPECT_EQ(DescribeJson(Json("Nowhere")), "\"Nowhere\"");
    EXPECT_EQ(DescribeJson(Json(2.5)), "2.5");
    // A long string is cut as well, so a megabyte value still gives a short description.
    EXPECT_LT(DescribeJson(Json(std::string(1 << 20, 'x'))).size(), 120u);
}

TEST(JsonInput, IntegersOutsideTheRangeAreNeverWrapped) {
    // Both ends of the range are inclusive.
    EXPECT_EQ(IntegerIn(Json(31), 0, 31), 31);
    EXPECT_EQ(IntegerIn(Json(-5), -10, 0), -5);
    EXPECT_FALSE(IntegerIn(Json(32), 0, 31));
    EXPECT_FALSE(IntegerIn(Json(4294967297LL), 0, 31));                     // would be 1 as an int
    // This is 2^64 - 1, which fits only an unsigned 64-bit integer. The range includes -1, so a
    // wrapped value would be accepted and the test would catch it.
    EXPECT_FALSE(IntegerIn(Json::parse("18446744073709551615"), -10, 10));  // would be -1
    // A float or a boolean is refused by its type, even though 1.0 would lie within the range.
    EXPECT_FALSE(IntegerIn(Json(1.0), 0, 31));
    EXPECT_FALSE(IntegerIn(Json(true), 0, 31));
    EXPECT_EQ(
        IntegerIn(Json::parse("9223372036854775807"), 0, std::numeric_limits<std::int64_t>::max()),
        std::numeric_limits<std::int64_t>::max());
}

TEST(JsonInput, ParseErrorsNameTheFileLineColumnAndPath) {
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {"{\"objects\": [\n  {\"position\": [0, 1e400, 0]}]}",
         "a.json: line 2, column 20: objects[0].position[1]: number overflow parsing '1e400'"},
        {"[1, -1e999]", "a.json: line 1, column 5: [1]: number overflow parsing '-1e999'"},
        {R"({"objects": [ {"name": "A"}, ]})",
         "a.json: line 1, column 30: objects[1]: malformed JSON: syntax error while parsing value"},
        {"{\"a\": \"unterminated", "a.json: line 1, column 20: a: malformed JSON"},
        {"{} {}",
         "a.json: line 1, column 4: malformed JSON: syntax error while parsing value - "
         "unexpected '{'; expected end of input"},
        {"// note\n{}", "a.json: line 1, column 1: malformed JSON"},  // comments refused here
        {"", "a.json: line 1, column 1: malformed JSON"},
        // The library takes a NUL byte for the end of the text and would read what stands
        // before it alone.
        {std::string("{\"a\": 1}\0{\"b\": 2}", 17), "a.json: line 1, column 9: malformed JSON: a NUL byte"},
        {std::string("[1,\n 2]\n\0", 9), "a.json: line 3, column 1: malformed JSON: a NUL byte"},
        {std::string("\0", 1), "a.json: line 1, column 1: malformed JSON: a NUL byte"},
        {std::string("{\"a\": \"x\0y\"}", 12), "a.json: line 1, column 9: malformed JSON: a NUL byte"},
        {"{\"" + std::string(1 << 20, 'k') + "\": [1, 1e400]}",
         "(1048576 bytes)[1]: number overflow"},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseJson(c.text, "a.json");
        ASSERT_FALSE(parsed) << c.text.substr(0, 100);
        EXPECT_NE(parsed.error().find(c.expected), std::string::npos)
            << "got: " << parsed.error().substr(0, 300) << "\nwanted: " << c.expected;
        // Holds even for the case with a megabyte key, whose name is part of the path.
        EXPECT_LT(parsed.error().size(), 400u);
    }
    const auto withComments =
        ParseJson("// note\n{\"a\": 1 /* one */}", "a.json", JsonComments::Allowed);
    ASSERT_TRUE(withComments) << withComments.error();
    EXPECT_EQ((*withComments)["a"], 1);
    // Allowing comments does not allow a NUL inside one: here it is byte 13, right after the two
    // slashes and a space.
    const auto nulInComment =
        ParseJson(std::string("{\"a\": 1} // \0", 13), "a.json", JsonComments::Allowed);
    ASSERT_FALSE(nulInComment);
    EXPECT_EQ(nulInComment.error(), "a.json: line 1, column 13: malformed JSON: a NUL byte");
}

// The library parses any depth, but copying or writing out a value recurses and overflows the
// stack at a few thousand levels: files stop at kMaxJsonNesting.
TEST(JsonInput, NestingIsLimitedBeforeTheLibraryReadsTheText) {
    // For example, a depth of 2 around "1" gives [[1]].
    const auto nested = [](std::size_t depth, const std::string& inner = "") {
        return std::string(depth, '[') + inner + std::string(depth, ']');
    };
    const auto deepest = ParseJson(nested(kMaxJsonNesting), "a.json");
    ASSERT_TRUE(deepest) << deepest.error();
    const Json copy = *deepest;  // survives a copy and a write-out
    // Each level writes one opening and one closing bracket, so 1024 levels give 2048 characters.
    EXPECT_EQ(copy.dump().size(), 2 * kMaxJsonNesting);

    std::string deeper = "\n";
    deeper += nested(kMaxJsonNesting + 1);
    const auto tooDeep = ParseJson(deeper, "a.json");
    ASSERT_FALSE(tooDeep);
    EXPECT_EQ(tooDeep.error(),
              "a.json: line 2, column 1025: arrays and objects nested deeper than "
              "1024 levels");
    EXPECT_FALSE(ParseJson(nested(1'000'000), "a.json"));
    // Brackets inside strings and comments are text, not nesting.
    EXPECT_TRUE(ParseJson(nested(kMaxJsonNesting - 1, "\"[[[[\\\"[[[\""), "a.json"));
    // With 1023 real levels there is room for just one more, so counting the four brackets in
    // either comment would fail the parse. The newline ends the // comment; without it the closing
    // brackets would belong to it.
    EXPECT_TRUE(ParseJson(nested(kMaxJsonNesting - 1, "/* [[[[ */ 1 // [[[\n"), "a.json",
                          JsonComments::Allowed));
}

}  // namespace
