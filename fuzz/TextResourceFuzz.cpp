// The text resource (assets/Localization.xml), read from a file in two languages as the text
// source reads it. Expat, a conforming XML parser, is the judge of well-formedness.
// Properties: no crash or sanitizer report; a failed read gives an error naming the file; a
// document that reads is well-formed UTF-8 XML, its language is one of its columns (or the
// default), and its table answers every one of its keys with that entry's text.
#include <expat.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "localization/LanguageCodes.h"
#include "localization/TextResource.h"

namespace ps::fuzz {
namespace {

struct Setup {
    ScratchDir dir{"text"};
    std::filesystem::path file = dir.path() / "Localization.xml";
    Setup() { QuietLogs(); }
};

Setup& Fixed() {
    static Setup setup;
    return setup;
}

// Empty when expat accepts the bytes as a complete XML document in UTF-8, else its complaint.
std::string NotWellFormed(std::string_view xml) {
    struct Free {
        void operator()(XML_Parser p) const { XML_ParserFree(p); }
    };
    std::unique_ptr<XML_ParserStruct, Free> parser(XML_ParserCreate("UTF-8"));
    Require(parser != nullptr, "cannot create an XML parser");
    if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), /*isFinal=*/1) ==
        XML_STATUS_OK)
        return {};
    return std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) + " on line " +
           std::to_string(XML_GetCurrentLineNumber(parser.get()));
}

void CheckContent(const QvTools::TextResourceContent& c, std::string_view wanted) {
    const auto& codes = c.languageCodes;
    const bool column = std::find(codes.begin(), codes.end(), c.language) != codes.end();
    Require(column || c.language == QvTools::DEFAULT_LANGUAGE_CODE,
            [&] { return "read language '" + c.language + "' is not a column"; });
    Require(c.language == wanted || !std::count(codes.begin(), codes.end(), std::string(wanted)),
            [&] {
                return "asked for '" + std::string(wanted) + "', a column, and got '" + c.language +
                       "'";
            });
    for (std::size_t i = 0; i < c.table.size(); ++i) {
        const auto& [key, text] = c.table.at(i);
        Require(!key.parts().empty(), "an entry without a name");
        Require(key.parts().size() == 1 + c.extraKeys.size(),
                "an entry with the wrong number of key parts");
        const std::string* found = c.table.Find(key);
        Require(found != nullptr && *found == text,
                [&] { return "entry " + std::to_string(i) + " is not found by its key"; });
    }
}

}  // namespace
}  // namespace ps::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ps::fuzz::Fixed();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ps::fuzz;
    const std::string_view xml = AsText(data, size);
    Fixed().dir.Write("Localization.xml", xml);
    const std::string name = Fixed().file.string();
    for (const char* language : {"EN", "JP"}) {
        auto content = ps::QvTools::ReadTextResource(Fixed().file, language);
        if (!content) {
            RequireClearError(content.error(), name);
            continue;
        }
        const std::string complaint = NotWellFormed(xml);
        Require(complaint.empty(), [&] {
            return "a document that is not well-formed XML was read (" + complaint + ")";
        });
        CheckContent(*content, language);
    }
    return 0;
}
