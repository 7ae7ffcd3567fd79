#include "localization/TextResource.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "localization/LanguageCodes.h"
#include "localization/MarkupEscape.h"
#include "platform/core/Log.h"
#include "platform/registry/JsonInput.h"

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

// A fault found in the text: where (byte offset from the start) and what.
struct Fault {
    std::ptrdiff_t offset;
    std::string what;
};

// The characters XML 1.0 allows in a document.
bool IsXmlChar(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Reads the character reference "&#...;" or "&#x...;" starting at `at`, whose ";" is at `end`.
// Returns the code point, or nullopt when the digits are missing or not digits of the base.
std::optional<std::uint32_t> CharacterReference(std::string_view raw, std::size_t at,
                                                std::size_t end) {
    const bool hex = at + 2 < end && raw[at + 2] == 'x';
    const std::size_t first = at + (hex ? 3 : 2);
    if (first >= end) return std::nullopt;
    std::uint32_t code = 0;
    for (std::size_t i = first; i < end; ++i) {
        const char c = raw[i];
        std::uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        code = code * (hex ? 16 : 10) + digit;
        if (code > 0x10FFFF) code = 0x110000;  // stays out of range, never wraps
    }
    return code;
}

// Reads text as XML wrote it (an attribute value between its quotes, or character data): the
// five predefined entities and character references are replaced, every other "&" or a raw "<"
// is a fault, and so is a reference to a character XML does not allow (&#0; among them). In an
// attribute value, a tab, newline, CR or CR LF becomes one space, as XML normalizes them. The
// result goes to `out` when it is given. A document type declaration is not read, so no other
// entity is defined.
std::optional<Fault> Unescape(std::string_view raw, bool attribute, std::string* out) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    const auto at = [](std::size_t i) { return static_cast<std::ptrdiff_t>(i); };
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '<') return Fault{at(i), "a raw '<' in a value (write &lt;)"};
        if (attribute && (c == '\t' || c == '\n' || c == '\r')) {
            if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            if (out) *out += ' ';
            continue;
        }
        if (c != '&') {
            if (out) *out += c;
            continue;
        }
        // A reference runs to the first ';' with nothing but name characters or digits before.
        std::size_t end = i + 1;
        while (end < raw.size() && raw[end] != ';' && raw[end] != '&' && raw[end] != '<' &&
               raw[end] != ' ' && raw[end] != '\t' && raw[end] != '\n' && raw[end] != '\r' &&
               raw[end] != '"' && raw[end] != '\'')
            ++end;
        const std::string_view name = raw.substr(i + 1, end - i - 1);
        if (end == raw.size() || raw[end] != ';' || name.empty() || name == "#" || name == "#x") {
            return Fault{at(i), "'&' starts no reference (write &amp; for the character)"};
        }
        const std::string_view written = raw.substr(i, end - i + 1);
        if (name.front() == '#') {
            const auto code = CharacterReference(raw, i, end);
            if (!code)
                return Fault{at(i), fmt::format("malformed character reference {}", written)};
            if (!IsXmlChar(*code)) {
                return Fault{at(i), fmt::format("{} is not a character XML allows", written)};
            }
            if (out) AppendUtf8(*out, *code);
        } else {
            const auto* known = std::find_if(std::begin(kEntities), std::end(kEntities),
                                             [&](const auto& e) { return e.first == name; });
            if (known == std::end(kEntities)) {
                return Fault{at(i), fmt::format("undefined entity {} (XML defines &amp; &lt; &gt; "
                                                "&quot; &apos; and character references)",
                                                written)};
            }
            if (out) *out += known->second;
        }
        i = end;
    }
    return std::nullopt;
}

// The offset of `p` in the parsed buffer, when it points into it (names and values do after an
// in-place parse), else `fallback`.
std::ptrdiff_t OffsetIn(const std::vector<char>& buffer, const char* p, std::ptrdiff_t fallback) {
    const char* begin = buffer.data();
    return p >= begin && p < begin + buffer.size() ? p - begin : fallback;
}

// What pugixml lets through and XML does not: more than one root element or text beside it,
// an attribute given twice on one element, and every reference or raw '<' Unescape refuses, in
// any attribute or text of the document. Walks the tree without recursion.
// Names of elements and attributes: keys and language codes, so ASCII only (a subset of XML's
// names that every XML reader accepts): a letter or '_' first, then letters, digits, '_', '-', '.'.
bool IsPlainName(std::string_view name) {
    const auto start = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
    const auto next = [&](char c) {
        return start(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
    };
    return !name.empty() && start(name[0]) && std::all_of(name.begin() + 1, name.end(), next);
}

// XML's characters: valid UTF-8, and no control character but tab, line feed and carriage
// return, anywhere in the document.
std::optional<Fault> CheckCharacters(std::string_view xml) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(xml.data());
    for (std::size_t i = 0; i < xml.size();) {
        const unsigned char b = bytes[i];
        if (b < 0x80) {
            if (b < 0x20 && b != '\t' && b != '\n' && b != '\r')
                return Fault{static_cast<std::ptrdiff_t>(i),
                             fmt::format("control character U+{:04X}", static_cast<unsigned>(b))};
            ++i;
            continue;
        }
        // Lead byte: how many continuation bytes, and the smallest code point of that length.
        std::size_t extra = 0;
        std::uint32_t cp = 0, min = 0;
        if ((b & 0xE0) == 0xC0) extra = 1, cp = b & 0x1F, min = 0x80;
        else if ((b & 0xF0) == 0xE0) extra = 2, cp = b & 0x0F, min = 0x800;
        else if ((b & 0xF8) == 0xF0) extra = 3, cp = b & 0x07, min = 0x10000;
        else return Fault{static_cast<std::ptrdiff_t>(i), "a byte that is not UTF-8"};
        if (i + extra >= xml.size())
            return Fault{static_cast<std::ptrdiff_t>(i), "a UTF-8 sequence cut short"};
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return Fault{static_cast<std::ptrdiff_t>(i), "a byte that is not UTF-8"};
            cp = (cp << 6) | (bytes[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
            return Fault{static_cast<std::ptrdiff_t>(i), "a byte that is not UTF-8"};
        i += extra + 1;
    }
    return std::nullopt;
}

// XML forbids "--" inside a comment and a comment ending in "-" (pugixml reads both).
std::optional<Fault> CheckComment(const pugi::xml_node& node, const std::vector<char>& buffer) {
    if (node.type() != pugi::node_comment) return std::nullopt;
    const std::string_view text = node.value();
    const std::size_t dashes = text.find("--");
    if (dashes == text.npos && (text.empty() || text.back() != '-')) return std::nullopt;
    const std::size_t at = dashes == text.npos ? text.size() - 1 : dashes;
    return Fault{OffsetIn(buffer, node.value(), node.offset_debug()) + static_cast<std::ptrdiff_t>(at),
                 "\"--\" inside a comment"};
}

// The XML declaration: version 1.x first, then an optional encoding name and standalone yes/no,
// each once and in that order (pugixml reads whatever attributes it finds there).
std::optional<Fault> CheckDeclaration(const pugi::xml_node& node) {
    // The text resource uses no processing instructions: refusing them keeps every accepted
    // file well-formed XML whatever pugixml makes of a broken one.
    if (node.type() == pugi::node_pi)
        return Fault{node.offset_debug(), "a processing instruction (only the XML declaration may stand here)"};
    if (node.type() != pugi::node_declaration) return std::nullopt;
    const auto bad = [&](const std::string& what) {
        return Fault{node.offset_debug(), "XML declaration: " + what};
    };
    const auto isVersion = [](std::string_view v) {
        return v.size() >= 3 && v.substr(0, 2) == "1." &&
               v.substr(2).find_first_not_of("0123456789") == std::string_view::npos;
    };
    const auto isEncoding = [](std::string_view v) {
        return !v.empty() && std::isalpha(static_cast<unsigned char>(v[0])) &&
               std::all_of(v.begin(), v.end(), [](char c) {
                   return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
               });
    };
    int stage = 0;  // 0: expect version, 1: encoding or standalone, 2: standalone, 3: nothing
    for (const pugi::xml_attribute& a : node.attributes()) {
        const std::string_view name = a.name(), value = a.value();
        if (stage == 0 && name == "version" && isVersion(value)) stage = 1;
        else if (stage == 1 && name == "encoding" && isEncoding(value)) stage = 2;
        else if (stage >= 1 && stage <= 2 && name == "standalone" && (value == "yes" || value == "no")) stage = 3;
        else return bad(fmt::format("unexpected {}={}", CutInput(name), QuoteInput(value)));
    }
    if (stage == 0) return bad("no version");
    return std::nullopt;
}

// XML allows its declaration only as the very first bytes (after the byte order mark), and
// only spelt "<?xml"; pugixml takes any case, anywhere at the top level.
std::optional<Fault> CheckDeclarationPlace(const pugi::xml_node& node,
                                           const std::vector<char>& buffer) {
    if (node.type() != pugi::node_declaration) return std::nullopt;
    const std::ptrdiff_t target = OffsetIn(buffer, node.name(), node.offset_debug());
    const std::ptrdiff_t start = target >= 2 ? target - 2 : 0;  // the "<?"
    if (start != 0) return Fault{start, "the XML declaration must open the file (nothing before \"<?xml\")"};
    const std::string_view name = node.name();
    if (name != "xml")
        return Fault{start, fmt::format("XML declaration: \"<?{}\" is not \"<?xml\"", CutInput(name))};
    return std::nullopt;
}

std::optional<Fault> CheckWellFormed(const pugi::xml_document& document,
                                     const std::vector<char>& buffer) {
    int roots = 0;
    for (const pugi::xml_node& node : document.children()) {
        if (auto fault = CheckComment(node, buffer)) return fault;
        if (auto fault = CheckDeclarationPlace(node, buffer)) return fault;
        if (auto fault = CheckDeclaration(node)) return fault;
        if (node.type() == pugi::node_pcdata) {
            const std::string_view text = node.value();
            const std::size_t first = text.find_first_not_of(" \t\r\n");
            return Fault{OffsetIn(buffer, node.value(), 0) +
                             static_cast<std::ptrdiff_t>(first == text.npos ? 0 : first),
                         "text outside the root element"};
        }
        if (IsElement(node) && ++roots == 2) {
            return Fault{node.offset_debug(),
                         fmt::format("a second root element <{}>", node.name())};
        }
    }
    if (roots == 0) return Fault{0, "no root element"};

    std::vector<std::string_view> names;
    for (pugi::xml_node node = document.document_element(); node;) {
        if (auto fault = CheckComment(node, buffer)) return fault;
        if (auto fault = CheckDeclaration(node)) return fault;
        if (node.type() == pugi::node_pcdata) {
            const std::ptrdiff_t start = OffsetIn(buffer, node.value(), node.offset_debug());
            // "]]>" may only end a CDATA section, never stand in text.
            if (const std::size_t end = std::string_view(node.value()).find("]]>");
                end != std::string_view::npos)
                return Fault{start + static_cast<std::ptrdiff_t>(end), "\"]]>\" in text"};
            if (auto fault = Unescape(node.value(), false, nullptr)) {
                fault->offset += start;
                return fault;
            }
        }
        if (IsElement(node)) {
            if (!IsPlainName(node.name()))
                return Fault{node.offset_debug(),
                             fmt::format("element name {} is not a plain name", QuoteInput(node.name()))};
            names.clear();
            for (const pugi::xml_attribute& attribute : node.attributes()) {
                const std::string_view name = attribute.name();
                if (!IsPlainName(name))
                    return Fault{OffsetIn(buffer, attribute.name(), node.offset_debug()),
                                 fmt::format("attribute name {} is not a plain name", QuoteInput(name))};
                if (std::find(names.begin(), names.end(), name) != names.end()) {
                    return Fault{
                        OffsetIn(buffer, attribute.name(), node.offset_debug()),
                        fmt::format("attribute \"{}\" appears twice on <{}>", name, node.name())};
                }
                names.push_back(name);
                const std::ptrdiff_t start =
                    OffsetIn(buffer, attribute.value(), node.offset_debug());
                if (auto fault = Unescape(attribute.value(), true, nullptr)) {
                    fault->offset += start;
                    return fault;
                }
            }
        }
        // Next node in document order: first child, else the next sibling of the nearest
        // ancestor that has one.
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling()) node = node.parent();
        if (node) node = node.next_sibling();
        if (node == document) break;
    }
    return std::nullopt;
}

// The text of an attribute that CheckWellFormed has passed.
std::string Text(const pugi::xml_attribute& attribute) {
    std::string text;
    Unescape(attribute.value(), true, &text);
    return text;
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

    // Parsed in place, with references left as written, so that every name and value points into
    // `buffer` at its place in the file; the NUL behind the text ends the parse there. As a
    // fragment, pugixml keeps text outside the root and a second root for CheckWellFormed.
    if (auto fault = CheckCharacters(xml)) {
        return tl::unexpected(fmt::format("{}: malformed XML on line {}: {}", source,
                                          LineAt(xml, fault->offset), fault->what));
    }
    std::vector<char> buffer(xml.begin(), xml.end());
    buffer.push_back('\0');
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer_inplace(buffer.data(), buffer.size(),
                                     pugi::parse_cdata | pugi::parse_comments | pugi::parse_declaration | pugi::parse_pi |
                                         pugi::parse_fragment,
                                     pugi::encoding_utf8);
    if (!parsed) {
        return tl::unexpected(fmt::format("{}: malformed XML on line {}: {}", source,
                                          LineAt(xml, parsed.offset), parsed.description()));
    }
    if (auto fault = CheckWellFormed(document, buffer)) {
        return tl::unexpected(fmt::format("{}: malformed XML on line {}: {}", source,
                                          LineAt(xml, fault->offset), fault->what));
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
            parts.push_back(EscapeMarkup(Text(entry.attribute(extra.c_str()))));
        }

        std::string value = Text(text);
        if (value.empty()) {
            const pugi::xml_attribute fallback = entry.attribute(DEFAULT_LANGUAGE_CODE.data());
            if (!fallback) {
                return tl::unexpected(fmt::format(
                    "{}: entry <{}> on line {} has an empty {} text and no {} attribute", source,
                    entry.name(), line(entry), content.language, DEFAULT_LANGUAGE_CODE));
            }
            value = Text(fallback);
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
