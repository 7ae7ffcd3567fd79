// Writing values back into hand-written JSON: numbers in as few digits as read back the same,
// and new keys and items laid out like their neighbours.
#include <gtest/gtest.h>

#include "platform/registry/JsonEdit.h"

using namespace ps;

namespace {

TEST(JsonEditTest, ValuesAreWrittenOnOneLineInTheFilesStyle) {
    // Expected texts show the style: one space after each comma and colon, none just inside
    // brackets, and a whole double without its fraction. The object is built as b then a but comes
    // out sorted by key.
    const std::pair<Json, const char*> cases[] = {
        {Json(0.3f), "0.3"},          // a float field's value, not 0.30000001192092896
        {Json(0.1), "0.1"},           // a double's
        {Json(2.0), "2"},
        {Json(-7), "-7"},
        {Json(1e-7f), "1e-07"},
        {Json::array({1, 0.5f, Json::array()}), "[1, 0.5, []]"},
        {Json::object({{"b", "x\"y"}, {"a", nullptr}}), R"({"a": null, "b": "x\"y"})"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatJsonValue(value), text);
}

TEST(JsonEditTest, MembersAreReplacedOrAddedWithoutTouchingTheRest) {
    // An existing value is swapped with the spacing around it left alone. A missing key goes after
    // the last member, with the separator copied from the layout around it.
    struct Case {
        const char* text;
        const char* path;
        const char* expected;  // after setting "k" to 9
    } cases[] = {
        {R"({"a": [ {"k" : 1.50 , "z": 2} ]})", "a[0]", R"({"a": [ {"k" : 9 , "z": 2} ]})"},
        {R"({"a": {"z": 2}})", "a", R"({"a": {"z": 2, "k": 9}})"},
        {"{\n  \"a\": {\n    \"z\": 2\n  }\n}", "a", "{\n  \"a\": {\n    \"z\": 2,\n    \"k\": 9\n  }\n}"},
        {R"({"a": { }})", "a", R"({"a": {"k": 9}})"},
        {R"({"k": 1, "k": 2})", "", R"({"k": 1, "k": 9})"},  // the one the parser keeps
        {R"({"s": "}{\"", "k": 0})", "", R"({"s": "}{\"", "k": 9})"},
    };
    for (const Case& c : cases) {
        // The empty path is valid and means the root value, which the last two cases rely on.
        auto path = ParseJsonPath(c.path);
        ASSERT_TRUE(path) << c.path;
        auto out = SetJsonMember(c.text, *path, "k", "9");
        ASSERT_TRUE(out) << c.text << ": " << out.error();
        EXPECT_EQ(*out, c.expected);
    }
    // The path names the array itself, not an item. The new item takes the four-space indent of
    // the one before it, and the closing bracket keeps its own two.
    auto items = AppendJsonItem("{\"o\": [\n    {\"a\": 1}\n  ]}", *ParseJsonPath("o"), "{}");
    ASSERT_TRUE(items);
    EXPECT_EQ(*items, "{\"o\": [\n    {\"a\": 1},\n    {}\n  ]}");
}

TEST(JsonEditTest, PathsThatLeadNowhereAreErrors) {
    EXPECT_EQ(SetJsonMember(R"({"a": [1]})", *ParseJsonPath("a[3]"), "k", "1").error(),
              "a[3]: not in the file");
    // a[0] exists but holds the number 1, which cannot take a member.
    EXPECT_EQ(SetJsonMember(R"({"a": [1]})", *ParseJsonPath("a[0]"), "k", "1").error(),
              "the value at the path is not an object");
    // The default path is the root, so the failure comes from the truncated text.
    EXPECT_FALSE(SetJsonMember(R"({"a": )", {}, "k", "1"));
    for (const char* bad : {"a[", "a[x]", "a..b", "a[]"}) EXPECT_FALSE(ParseJsonPath(bad)) << bad;
}

}  // namespace
