#include "localization/TextResource.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "localization/LanguageCodes.h"
#include "localization/MarkupEscape.h"
#include "platform/core/Log.h"

namespace ps::QvTools {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Offset of the first byte that makes `text` not UTF-8 text (a NUL, a bad sequence), or npos.
std::size_t FirstNonTextByte(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c == 0) return i;
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t min = 0;
        if ((c & 0xE0) == 0xC0)
            length = 2, min = 0x80;
        else if ((c & 0xF0) == 0xE0)
            length = 3, min = 0x800;
        else if ((c & 0xF8) == 0xF0)
            length = 4, min = 0x10000;
        else
            return i;
        if (i + length > n) return i;
        std::uint32_t code = c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return i;
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return i;
        i += length;
    }
    return std::string_view::npos;
}

std::size_t LineAt(std::string_view text, std::ptrdiff_t offset) {
    if (offset < 0) return 0;
    const auto end = text.begin() + std::min<std::ptrdiff_t>(offset, text.size());
    return 1 + static_cast<std::size_t>(std::count(text.begin(), end, '\n'));
}

bool IsElement(const pugi::xml_node& node) {
    return node.type() == pugi::node_element;
}

}  // namespace

tl::expected<TextResourceContent, std::string> ParseTextResource(std::string_view xml,
                                                                 std::string_view source,
                                                                 std::string_view language) {
    if (xml.starts_with(kUtf8Bom)) xml.remove_prefix(kUtf8Bom.size());
    if (const std::size_t bad = FirstNonTextByte(xml); bad != std::string_view::npos) {
        return tl::unexpected(fmt::format("{}: not UTF-8 text (byte {} on line {})", source, bad,
                                          LineAt(xml, static_cast<std::ptrdiff_t>(bad))));
    }

    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        return tl::unexpected(fmt::format("{}: malformed XML on line {}: {}", source,
                                          LineAt(xml, parsed.offset), parsed.description()));
    }
    const pugi::xml_node root = document.document_element();
    const auto line = [&](const pugi::xml_node& node) { return LineAt(xml, node.offset_debug()); };

    // The first entry names the columns.
    const pugi::xml_node first = root.find_child(IsElement);
    if (!first) {
        return tl::unexpected(
            fmt::format("{}: the root element <{}> holds no entries", source, root.name()));
    }
    TextResourceContent content;
    for (const pugi::xml_attribute& attribute : first.attributes()) {
        const std::string_view name = attribute.name();
        (IsLanguageCode(name) ? content.languageCodes : content.extraKeys).emplace_back(name);
    }
    const auto& codes = content.languageCodes;
    const bool known = std::find(codes.begin(), codes.end(), language) != codes.end();
    content.language =
        language.empty() || !known ? std::string(DEFAULT_LANGUAGE_CODE) : std::string(language);
    const char* column = content.language.c_str();

    // Every entry that has a column for the language, in document order.
    std::size_t count = 0;
    for (const pugi::xml_node& entry : root.children())
        count += IsElement(entry) && entry.attribute(column);
    content.table.Reserve(count);

    for (const pugi::xml_node& entry : root.children()) {
        if (!IsElement(entry)) continue;
        // Every entry must carry the extra key columns, whether or not it has this language.
        for (const std::string& extra : content.extraKeys) {
            if (!entry.attribute(extra.c_str())) {
                return tl::unexpected(
                    fmt::format("{}: entry <{}> on line {} has no extra key attribute \"{}\"",
                                source, entry.name(), line(entry), extra));
            }
        }
        const pugi::xml_attribute text = entry.attribute(column);
        if (!text) continue;

        std::vector<std::string> parts;
        parts.reserve(1 + content.extraKeys.size());
        parts.emplace_back(entry.name());
        for (const std::string& extra : content.extraKeys) {
            parts.push_back(EscapeMarkup(entry.attribute(extra.c_str()).value()));
        }

        std::string_view value = text.value();
        if (value.empty()) {
            const pugi::xml_attribute fallback = entry.attribute(DEFAULT_LANGUAGE_CODE.data());
            if (!fallback) {
                return tl::unexpected(fmt::format(
                    "{}: entry <{}> on line {} has an empty {} text and no {} attribute", source,
                    entry.name(), line(entry), content.language, DEFAULT_LANGUAGE_CODE));
            }
            value = fallback.value();
        }

        if (!content.table.Add(TextKey(std::move(parts)), EscapeMarkup(value))) {
            ++content.duplicates;
            log::Info("В словаре локализации есть дубликаты! Они будут пропущены.");
        }
    }
    return content;
}

tl::expected<TextResourceContent, std::string> ReadTextResource(const std::filesystem::path& file,
                                                                std::string_view language) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return tl::unexpected(fmt::format("{}: no such file", file.string()));
    }
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) return tl::unexpected(fmt::format("{}: cannot be opened", file.string()));
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return tl::unexpected(fmt::format("{}: cannot be read", file.string()));
    const std::string xml = std::move(buffer).str();
    return ParseTextResource(xml, file.string(), language);
}

}  // namespace ps::QvTools
