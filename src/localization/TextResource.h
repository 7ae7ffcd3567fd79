// The text resource: an XML document whose root holds one element per text entry. The element
// name is the entry's name; attributes named by a language code hold its texts, all others are
// extra key parts. The first entry fixes the columns (language codes and extra keys, in its
// attribute order). Reading builds the table for one language in one pass; nothing is kept of
// the document afterwards. Pure functions of their input (apart from log lines); any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "localization/TextTable.h"

namespace ps::QvTools {

struct TextResourceContent {
    std::vector<std::string> languageCodes;  // language columns, in the first entry's order
    std::vector<std::string> extraKeys;      // extra key columns, in the first entry's order
    std::string language;                    // the column read (the wanted one, or "EN")
    TextTable table;
    std::size_t duplicates = 0;  // entries skipped because their key came earlier
};

// Reads `xml` for `language`; a language that is empty or has no column reads as "EN".
// Entries without an attribute for that language are left out; an empty text falls back to the
// entry's "EN" text; a repeated key keeps the first entry and logs one information line per
// skipped entry. Failures (not text, not well-formed, no entries, an entry without one of the
// extra key attributes, an empty text without an "EN" attribute) return a message that names
// `source` and the line. Well-formed includes what pugixml does not check itself: one root and
// no text beside it, an XML declaration only at byte 0 (after a BOM) and spelt "<?xml", no
// attribute twice, only XML's five entities and references to characters
// XML allows (no &#0;), no bare '&' and no raw '<' in a value.
tl::expected<TextResourceContent, std::string> ParseTextResource(std::string_view xml,
                                                                 std::string_view source,
                                                                 std::string_view language);

// The same for a file; a file that is missing or unreadable is a failure as well.
tl::expected<TextResourceContent, std::string> ReadTextResource(const std::filesystem::path& file,
                                                                std::string_view language);

}  // namespace ps::QvTools
