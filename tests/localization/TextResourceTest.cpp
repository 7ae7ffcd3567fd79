// The text resource reader on its own: XML that is not well formed is refused with the file and
// the line of the fault, and the references XML defines still read as before.
#include "localization/TextResource.h"

#include <gtest/gtest.h>

#include <string>

namespace ps::QvTools {
namespace {

// Each case has one fault, and the error must name the file, the line and the fault. More than the
// values is checked: comments, text between entries and whatever stands before or after the root
// are refused too.
TEST(TextResourceTest, MalformedXmlIsRefusedWithFileAndLine) {
    const struct {
        const char* name;
        // The declaration cases show that only a byte order mark may precede it; even one line
        // break is too much. The reference cases cover numbers that are no XML character: zero, a
        // control character, a surrogate, one past U+10FFFF, and a number of twenty digits that
        // does not fit in 64 bits and must not wrap round to a valid one.
        std::string xml;
        int line;
        const char* what;  // part of the message after "malformed XML on line N: "
    } cases[] = {
        {"duplicate attribute", "<t>\n<a EN='x' RU='y' EN='z'/>\n</t>", 2,
         "attribute \"EN\" appears twice"},
        {"duplicate extra key", "<t>\n<a EN='x' ctx='1'/>\n<b EN='y' ctx='2' ctx='3'/>\n</t>", 3,
         "attribute \"ctx\" appears twice"},
        {"undefined entity", "<t>\n\n<a EN='Tom &nbsp; Jerry'/></t>", 3, "undefined entity &nbsp;"},
        {"undefined entity in an unread column", "<t><a EN='x' RU='&copy;'/></t>", 1,
         "undefined entity &copy;"},
        {"undefined entity in text", "<t>\n<a EN='x'/>\nhello &bogus;</t>", 3,
         "undefined entity &bogus;"},
        {"raw < in a value", "<t>\n<a EN='1 < 2'/></t>", 2, "raw '<'"},
        {"bare ampersand", "<t><a EN='Tom & Jerry'/></t>", 1, "'&' starts no reference"},
        {"reference without ;", "<t><a EN='x &amp y'/></t>", 1, "'&' starts no reference"},
        {"-- in a comment", "<t>\n<!-- a -- b -->\n<a EN='x'/></t>", 2, "\"--\" inside a comment"},
        {"comment ending in -", "<!-- note --->\n<t><a EN='x'/></t>", 1, "\"--\" inside a comment"},
        {"raw control character", "<t>\n<a EN='Skip\x11'/></t>", 2, "control character U+0011"},
        {"broken XML declaration", "<?xml version=\"=0\" encoding=\"utf-8\"?>\n<t><a EN='x'/></t>", 1,
         "XML declaration"},
        {"]]> in text", "<t>\n<a EN='x'/> a ]]> b</t>", 2, "\"]]>\" in text"},
        {"odd character in a name", "<t>\n<a EN='x' CN\xEF\xBB\xBF='y'/></t>", 2, "not a plain name"},
        {"processing instruction", "<?xm<!--x?>\n<t><a EN='x'/></t>", 1, "processing instruction"},
        {"declaration after whitespace", " \n<?xml version=\"1.0\"?>\n<t><a EN='x'/></t>", 2,
         "the XML declaration must open the file"},
        {"declaration after a BOM and a line break", "\xEF\xBB\xBF\n<?xml version=\"1.0\"?><t><a EN='x'/></t>", 2,
         "the XML declaration must open the file"},
        {"declaration after a comment", "<!-- c -->\n<?xml version=\"1.0\"?>\n<t><a EN='x'/></t>", 2,
         "the XML declaration must open the file"},
        {"declaration after the root", "<t><a EN='x'/></t>\n<?xml version=\"1.0\"?>", 2,
         "the XML declaration must open the file"},
        {"declaration in mixed case", "<?xMl version=\"1.0\"?>\n<t><a EN='x'/></t>", 1,
         "XML declaration: \"<?xMl\" is not \"<?xml\""},
        {"declaration in capitals", "<?XML version=\"1.0\"?>\n<t><a EN='x'/></t>", 1,
         "XML declaration: \"<?XML\" is not \"<?xml\""},
        {"two roots", "<t><a EN='x'/></t>\n<u><b EN='y'/></u>", 2, "a second root element <u>"},
        {"text after the root", "<t><a EN='x'/></t>\n\ntrailing", 3, "text outside the root"},
        {"text before the root", "junk\n<t><a EN='x'/></t>", 1, "text outside the root"},
        {"&#0;", "<t><a EN='cut&#0;here'/></t>", 1, "&#0; is not a character"},
        {"&#x0;", "<t><a EN='cut&#x0;here'/></t>", 1, "&#x0; is not a character"},
        {"control character", "<t><a EN='bell&#7;'/></t>", 1, "&#7; is not a character"},
        {"surrogate", "<t><a EN='&#xD800;'/></t>", 1, "&#xD800; is not a character"},
        {"beyond Unicode", "<t><a EN='&#x110000;'/></t>", 1, "&#x110000; is not a character"},
        {"huge number", "<t><a EN='&#99999999999999999999;'/></t>", 1, "is not a character"},
        {"empty reference", "<t><a EN='&#;'/></t>", 1, "'&' starts no reference"},
        {"fault on a later line of a value", "<t><a EN='one\ntwo\n&bogus;'/></t>", 3,
         "undefined entity &bogus;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = ParseTextResource(c.xml, "Texts.xml", "RU");
        // A result that holds a value has no error to read, so an accepted file is recorded as a
        // failure and the loop goes on with the next case.
        if (result.has_value()) {
            ADD_FAILURE() << "accepted";
            continue;
        }
        const std::string prefix = "Texts.xml: malformed XML on line " + std::to_string(c.line);
        // With a start position of 0, rfind can match only at the very beginning, so 0 means that
        // the message starts with the prefix.
        EXPECT_EQ(result.error().rfind(prefix, 0), 0u) << result.error();
        EXPECT_NE(result.error().find(c.what), std::string::npos) << result.error();
    }
}

// The declaration may open the file, after a UTF-8 byte order mark or without one.
TEST(TextResourceTest, ADeclarationThatOpensTheFileIsRead) {
    for (const std::string bom : {"", "\xEF\xBB\xBF"}) {
        // The mark is invisible when printed, so the trace shows its length: 0 or 3 bytes.
        SCOPED_TRACE(bom.size());
        const auto result = ParseTextResource(
            bom + "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<t><a EN='x'/></t>", "Texts.xml", "EN");
        ASSERT_TRUE(result.has_value()) << result.error();
        // The single entry is the element a; the declaration adds none.
        EXPECT_EQ(result->table.size(), 1u);
    }
}

// What XML defines reads as it did: the five entities, decimal and hex references of any
// plane, attribute whitespace (tab, newline, CR LF) as one space each, a reference to a
// newline as a newline. Texts come out in markup form.
TEST(TextResourceTest, WellFormedReferencesAndWhitespaceRead) {
    // The raw text lands in an RU attribute and the other column is the fallback x. In the
    // whitespace case CR LF counts as one break and a lone CR as another, so five letters come out
    // with four single spaces. The two emoji references are the same character, since 0x1F600 is
    // 128512. A bare > comes out as &gt;, so the markup form is produced even where the input was
    // not escaped.
    const struct {
        const char* raw;
        const char* text;
    } cases[] = {
        {"&amp;&lt;&gt;&quot;&apos;", "&amp;&lt;&gt;\"'"},
        {"&#233;&#xE9;&#xe9;&#x1F600;&#128512;", "ééé😀😀"},
        {"a\tb\nc\r\nd\re", "a b c d e"},
        {"line&#10;break&#9;tab", "line\nbreak\ttab"},
        {"a > b", "a &gt; b"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        // The attribute is closed by a double quote, so a case must write that character as a
        // reference.
        const std::string xml = std::string("<t><a EN='x' RU=\"") + c.raw + "\"/></t>";
        const auto result = ParseTextResource(xml, "Texts.xml", "RU");
        ASSERT_TRUE(result.has_value()) << result.error();
        // The file has no extra key column, so the key has the element name as its only part.
        const std::string* text = result->table.Find(TextKey(std::vector<std::string>{"a"}));
        ASSERT_NE(text, nullptr);
        // *c.text is the first character, which is zero only for the empty case.
        EXPECT_EQ(*text, *c.text ? c.text : "x");  // an empty text falls back to English
    }
}

}  // namespace
}  // namespace ps::QvTools
