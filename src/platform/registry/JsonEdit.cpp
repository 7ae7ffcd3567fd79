/*
 * Edits JSON as text, so that bytes outside the edited value stay as they were. An edit first
 * parses the whole text to prove it valid, then walks it by position along the path, one container
 * at a time, and finally builds a new string with one range replaced. The position walk does
 * little checking of its own and relies on that first parse. A separate formatter turns values
 * into the one-line text that callers can pass in as the replacement.
 */
#include "platform/registry/JsonEdit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "platform/registry/JsonInput.h"

namespace ps {

// Alternates between bracketed indexes and plain keys, consuming one following dot after either.
// "objects[0].children" becomes the key objects, the index 0 and the key children; an empty path
// gives no steps.
tl::expected<JsonPath, std::string> ParseJsonPath(std::string_view path) {
    JsonPath out;
    std::size_t i = 0;
    while (i < path.size()) {
        if (path[i] == '[') {
            const std::size_t close = path.find(']', i);
            if (close == std::string_view::npos || close == i + 1)
                return tl::unexpected("malformed path " + QuoteInput(path));
            JsonStep step;
            step.isIndex = true;
            for (std::size_t k = i + 1; k < close; ++k) {
                // The limit is tested before the next digit is added, so with a 64-bit size_t a
                // long run of digits is refused before the index can wrap. The largest index that
                // passes is 10000000009.
                if (path[k] < '0' || path[k] > '9' || step.index > 1'000'000'000)
                    return tl::unexpected("malformed path " + QuoteInput(path));
                step.index = step.index * 10 + static_cast<std::size_t>(path[k] - '0');
            }
            out.push_back(std::move(step));
            i = close + 1;
            if (i < path.size() && path[i] == '.') ++i;
            continue;
        }
        const std::size_t end = path.find_first_of(".[", i);
        const std::string_view key = path.substr(i, end == std::string_view::npos ? end : end - i);
        // An empty key comes from a leading or doubled dot, as in "a..b".
        if (key.empty() || key.find(']') != std::string_view::npos)
            return tl::unexpected("malformed path " + QuoteInput(path));
        out.push_back({std::string(key), 0, false});
        i = end == std::string_view::npos ? path.size() : end;
        if (i < path.size() && path[i] == '.') ++i;
    }
    return out;
}

namespace {

// Tries growing precision until the text reads back as the same number. A double that holds a
// float exactly is compared as a float, so the stored value of 0.3f stops at "0.3" after one
// digit. For finite doubles 17 digits are enough, so the loop ends on a match.
std::string FormatNumber(double d) {
    // The longest output of %.17g takes 24 characters plus the terminator.
    char buffer[40];
    const float f = static_cast<float>(d);
    const bool isFloat = std::isfinite(f) && static_cast<double>(f) == d;
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, d);
        const bool same = isFloat ? std::strtof(buffer, nullptr) == f
                                  : std::strtod(buffer, nullptr) == d;
        if (same) break;
    }
    return buffer;
}

void Format(const Json& v, std::string& out) {
    switch (v.type()) {
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const Json& item : v) {
                if (!first) out += ", ";
                first = false;
                Format(item, out);
            }
            out += ']';
            return;
        }
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, item] : v.items()) {
                if (!first) out += ", ";
                first = false;
                // Dumping the key as a JSON string adds the quotes and escapes it needs.
                out += Json(key).dump() + ": ";
                Format(item, out);
            }
            out += '}';
            return;
        }
        case Json::value_t::number_float:
            out += FormatNumber(v.get<double>());
            return;
        default:
            // The replace handler substitutes invalid UTF-8 in a string, where the default handler
            // would throw.
            out += v.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Walks text already known to parse: positions only, no values built.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    std::size_t SkipSpace(std::size_t i) const {
        while (i < text_.size() && IsSpace(text_[i])) ++i;
        return i;
    }
    // End of the value that starts at `i`.
    std::size_t SkipValue(std::size_t i) const {
        // SkipSpace can return the end of the text, so this must come before the first character
        // is read.
        if (i >= text_.size()) return i;
        if (text_[i] == '"') return SkipString(i);
        if (text_[i] == '{' || text_[i] == '[') {
            // One counter serves both kinds of bracket, because valid text closes them in matching
            // order. For {"a": [1]} it goes 1, 2, 1, 0, and the position after the last bracket is
            // returned.
            std::size_t depth = 0;
            for (; i < text_.size(); ++i) {
                const char c = text_[i];
                if (c == '"') {
                    // Jumping over strings keeps brackets inside them out of the count. The 1 is
                    // taken off because the loop adds it back.
                    i = SkipString(i) - 1;
                } else if (c == '{' || c == '[') {
                    ++depth;
                } else if ((c == '}' || c == ']') && --depth == 0) {
                    return i + 1;
                }
            }
            return i;
        }
        // Numbers, true, false and null have no closing mark, so they run until a space, comma or
        // closing bracket.
        while (i < text_.size() && !IsSpace(text_[i]) && text_[i] != ',' && text_[i] != ']' &&
               text_[i] != '}')
            ++i;
        return i;
    }
    // Expects the opening quote at `i` and returns the position after the closing one. A backslash
    // skips the next character too, so an escaped quote does not end the string.
    std::size_t SkipString(std::size_t i) const {
        for (++i; i < text_.size() && text_[i] != '"'; ++i)
            if (text_[i] == '\\') ++i;
        return i + 1;
    }

    // The members of the object (or items of the array) that opens at `open`: where each
    // key (for an array, each item) and each value starts and ends, and the closing bracket.
    struct Entry {
        std::size_t keyBegin, valueBegin, valueEnd;
        std::string key;
    };
    // Lists direct entries only; nested containers are passed over whole by SkipValue. `open` must
    // be the position of a bracket.
    std::vector<Entry> Entries(std::size_t open, std::size_t& close) const {
        std::vector<Entry> out;
        const bool object = text_[open] == '{';
        std::size_t i = SkipSpace(open + 1);
        while (i < text_.size() && text_[i] != '}' && text_[i] != ']') {
            Entry e{i, i, i, {}};
            if (object) {
                const std::size_t keyEnd = SkipString(i);
                e.key = Json::parse(text_.substr(i, keyEnd - i)).get<std::string>();
                // In {"a" : 5} the key ends at 4, the colon is at 5 and the value begins at 7.
                e.valueBegin = SkipSpace(SkipSpace(keyEnd) + 1);  // past ':'
            }
            e.valueEnd = SkipValue(e.valueBegin);
            out.push_back(std::move(e));
            i = SkipSpace(out.back().valueEnd);
            if (i < text_.size() && text_[i] == ',') i = SkipSpace(i + 1);
        }
        close = i;
        return out;
    }

    // Start of the value at `path`, or an error naming how far it got.
    tl::expected<std::size_t, std::string> Find(const JsonPath& path) const {
        std::size_t at = SkipSpace(0);
        std::string where;
        for (const JsonStep& step : path) {
            // `where` still holds just the steps taken so far, so a wrong container type is blamed
            // on the value that has it. It gains the current step before the lookup is judged, so
            // a missing entry is named itself, as in "objects[5]: not in the file".
            const char want = step.isIndex ? '[' : '{';
            if (at >= text_.size() || text_[at] != want)
                return tl::unexpected(fmt::format("{}: expected {}", where.empty() ? "the document" : where,
                                                  step.isIndex ? "an array" : "an object"));
            std::size_t close = 0;
            const std::vector<Entry> entries = Entries(at, close);
            const Entry* found = nullptr;
            if (step.isIndex) {
                if (step.index < entries.size()) found = &entries[step.index];
                where += fmt::format("[{}]", step.index);
            } else {
                for (const Entry& e : entries)
                    if (e.key == step.key) found = &e;  // the last one, as the parser keeps it
                where += (where.empty() ? "" : ".") + step.key;
            }
            if (!found) return tl::unexpected(where + ": not in the file");
            // Positions are offsets into the whole text, so this one stays valid after the entries
            // are gone.
            at = found->valueBegin;
        }
        return at;
    }

    // Text to insert after the last entry so that a new one sits like its neighbours.
    std::string Separator(std::size_t open, const std::vector<Entry>& entries) const {
        const std::size_t lastKey = entries.back().keyBegin;
        const std::size_t lineStart = text_.rfind('\n', lastKey);
        // No line break between the opening bracket and the last entry means the container is
        // written on one line.
        if (lineStart == std::string_view::npos || lineStart < open) return ", ";
        const std::string_view indent = text_.substr(lineStart + 1, lastKey - lineStart - 1);
        // Anything but blanks before the last entry means it shares its line with other text, so
        // the new entry joins that line.
        for (char c : indent)
            if (c != ' ' && c != '\t') return ", ";
        return ",\n" + std::string(indent);
    }

private:
    std::string_view text_;
};

// Checks that `text` parses before anything walks it by position.
std::string CheckDocument(std::string_view text) {
    auto parsed = ParseJson(text, "the file");
    return parsed ? std::string{} : parsed.error();
}

// Replaces the bytes from `from` up to but not including `to`; equal positions make it a pure
// insertion.
std::string Splice(std::string_view text, std::size_t from, std::size_t to,
                   std::string_view insert) {
    std::string out;
    out.reserve(text.size() + insert.size());
    out.append(text.substr(0, from));
    out.append(insert);
    out.append(text.substr(to));
    return out;
}

}  // namespace

std::string FormatJsonValue(const Json& value) {
    std::string out;
    Format(value, out);
    return out;
}

tl::expected<std::string, std::string> SetJsonMember(std::string_view text, const JsonPath& path,
                                                     std::string_view key, std::string_view value) {
    if (std::string e = CheckDocument(text); !e.empty()) return tl::unexpected(e);
    const Scanner scan(text);
    auto at = scan.Find(path);
    if (!at) return tl::unexpected(at.error());
    if (*at >= text.size() || text[*at] != '{')
        return tl::unexpected(std::string("the value at the path is not an object"));
    std::size_t close = 0;
    const auto entries = scan.Entries(*at, close);
    // Searched from the back because the parser keeps the last of duplicate keys; changing an
    // earlier one would have no effect on load.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->key == key) return Splice(text, it->valueBegin, it->valueEnd, value);
    const std::string member = Json(std::string(key)).dump() + ": " + std::string(value);
    // Replaces the blanks between the brackets as well, so { } becomes {"a": 1}.
    if (entries.empty()) return Splice(text, *at + 1, close, member);
    // Inserting right after the last value, not before the bracket, leaves the closing bracket's
    // own line break and indentation in place. Adding b to {"a": 1} gives {"a": 1, "b": 2}.
    const std::size_t end = entries.back().valueEnd;
    return Splice(text, end, end, scan.Separator(*at, entries) + member);
}

// The item is inserted as given and is not parsed here, so the caller must pass valid JSON text.
tl::expected<std::string, std::string> AppendJsonItem(std::string_view text, const JsonPath& path,
                                                      std::string_view item) {
    if (std::string e = CheckDocument(text); !e.empty()) return tl::unexpected(e);
    const Scanner scan(text);
    auto at = scan.Find(path);
    if (!at) return tl::unexpected(at.error());
    if (*at >= text.size() || text[*at] != '[')
        return tl::unexpected(std::string("the value at the path is not an array"));
    std::size_t close = 0;
    const auto entries = scan.Entries(*at, close);
    if (entries.empty()) return Splice(text, *at + 1, close, item);
    const std::size_t end = entries.back().valueEnd;
    // For array items the key position equals the value position, so Separator copies the
    // indentation of the last item.
    return Splice(text, end, end, scan.Separator(*at, entries) + std::string(item));
}

}  // namespace ps
