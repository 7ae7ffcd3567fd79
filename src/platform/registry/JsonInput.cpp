#include "platform/registry/JsonInput.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace ps {

std::string CutInput(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    std::size_t end = maxBytes;
    // Back up to the start of a UTF-8 character (continuation bytes are 10xxxxxx).
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) --end;
    return fmt::format("{}... ({} bytes)", text.substr(0, end), text.size());
}

std::string QuoteInput(std::string_view text) {
    return fmt::format("'{}'", CutInput(text));
}

std::string DescribeJson(const Json& value) {
    switch (value.type()) {
        case Json::value_t::array:
            return fmt::format("an array of {} item{}", value.size(), value.size() == 1 ? "" : "s");
        case Json::value_t::object:
            return fmt::format("an object of {} field{}", value.size(),
                               value.size() == 1 ? "" : "s");
        case Json::value_t::string:
            return fmt::format("\"{}\"", CutInput(value.get_ref<const std::string&>()));
        default:
            return CutInput(value.dump());  // a scalar: short already
    }
}

std::optional<std::int64_t> IntegerIn(const Json& v, std::int64_t min, std::int64_t max) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return {};
        const auto s = static_cast<std::int64_t>(u);
        if (s < min || s > max) return {};
        return s;
    }
    if (!v.is_number_integer()) return {};
    const auto s = v.get<std::int64_t>();
    if (s < min || s > max) return {};
    return s;
}

namespace {

// Offset of the bracket that opens level kMaxJsonNesting + 1, or npos. Strings (and, when
// allowed, comments) are skipped; malformed text is left for the parser to report.
std::size_t FindTooDeep(std::string_view text, bool comments) {
    std::size_t depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            i = text.find('\n', i);
            if (i == std::string_view::npos) break;
        } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i = text.find("*/", i + 2);
            if (i == std::string_view::npos) break;
            ++i;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonNesting) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::string_view::npos;
}

// "line 3, column 7" for a byte offset (0-based).
std::string LineAndColumn(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    const std::string_view before = text.substr(0, offset);
    const auto line = 1 + std::count(before.begin(), before.end(), '\n');
    const std::size_t lastBreak = before.rfind('\n');
    const std::size_t column =
        lastBreak == std::string_view::npos ? offset + 1 : offset - lastBreak;
    return fmt::format("line {}, column {}", line, column);
}

// A second, read-only pass over text that failed to parse: it follows the path of the value being
// read (keys and array indexes) and keeps where the parser stopped and why.
class ErrorLocator : public nlohmann::json_sax<Json> {
public:
    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(false); }
    bool key(string_t& key) override {
        frames_.back().key = CutInput(key);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_array() override { return Close(); }
    // `position` counts the bytes read, up to the one that made the error. A number that
    // overflows is reported at its first digit (its token is exactly the number).
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) override {
        constexpr int kNumberOverflow = 406;
        failed = true;
        if (error.id == kNumberOverflow)
            offset = position > token.size() ? position - token.size() : 0;
        else
            offset = position > 0 ? position - 1 : 0;
        path = Path();
        return false;
    }

    bool failed = false;
    std::size_t offset = 0;
    std::string path;

private:
    struct Frame {
        bool array;
        std::size_t index = 0;
        std::string key;
    };
    bool Value() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
        return true;
    }
    bool Open(bool array) {
        frames_.push_back({array, 0, {}});
        return true;
    }
    bool Close() {
        frames_.pop_back();
        return Value();
    }
    std::string Path() const {
        std::string out;
        for (const Frame& f : frames_) {
            if (f.array) {
                out += fmt::format("[{}]", f.index);
            } else if (!f.key.empty()) {
                out += (out.empty() ? "" : ".") + f.key;
            }
        }
        return out;
    }
    std::vector<Frame> frames_;
};

// The library's message without its "[json.exception.parse_error.101] parse error at line 1,
// column 2: " prefix (the position is given in our own words), and with the input it quotes
// ("last read: '...'", "parsing '...'") cut.
std::string Reason(const std::string& what, bool syntax) {
    std::string_view text = what;
    if (text.rfind("[json.exception.", 0) == 0) {
        if (const auto end = text.find("] "); end != std::string_view::npos)
            text.remove_prefix(end + 2);
    }
    if (text.rfind("parse error", 0) == 0) {
        if (const auto colon = text.find(": "); colon != std::string_view::npos)
            text.remove_prefix(colon + 2);
    }
    std::string out;
    for (const std::string_view opening : {"last read: '", "parsing '"}) {
        const std::size_t start = text.find(opening);
        if (start == std::string_view::npos) continue;
        const std::size_t from = start + opening.size();
        // The quote ends before "; expected ..." when that follows, else at the last quote.
        std::size_t end = text.rfind("'; expected");
        if (end == std::string_view::npos || end < from) end = text.rfind('\'');
        if (end == std::string_view::npos || end < from) continue;
        out = fmt::format("{}{}{}{}", text.substr(0, start), opening.substr(0, opening.size() - 1),
                          QuoteInput(text.substr(from, end - from)), text.substr(end + 1));
        break;
    }
    constexpr std::size_t kMaxLibraryMessage = 240;  // its own words, without quoted input
    if (out.empty()) out = CutInput(text, kMaxLibraryMessage);
    return syntax ? "malformed JSON: " + out : out;
}

}  // namespace

tl::expected<Json, std::string> ParseJson(std::string_view text, const std::string& label,
                                          JsonComments comments) {
    // The library reads a NUL byte as the end of the text and would quietly skip what follows.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        return tl::unexpected(
            fmt::format("{}: {}: malformed JSON: a NUL byte", label, LineAndColumn(text, nul)));
    }
    const bool allowComments = comments == JsonComments::Allowed;
    if (const std::size_t deep = FindTooDeep(text, allowComments); deep != std::string_view::npos) {
        return tl::unexpected(fmt::format("{}: {}: arrays and objects nested deeper than {} levels",
                                          label, LineAndColumn(text, deep), kMaxJsonNesting));
    }
    try {
        return Json::parse(text, nullptr, /*allow_exceptions=*/true, allowComments);
    } catch (const Json::exception& e) {
        ErrorLocator locator;
        try {
            Json::sax_parse(text, &locator, Json::input_format_t::json, /*strict=*/true,
                            allowComments);
        } catch (const Json::exception&) {
            // The locator reports through parse_error; nothing else is expected to throw.
        }
        const bool syntax = dynamic_cast<const Json::parse_error*>(&e) != nullptr;
        if (!locator.failed)
            return tl::unexpected(fmt::format("{}: {}", label, Reason(e.what(), syntax)));
        return tl::unexpected(
            fmt::format("{}: {}: {}{}", label, LineAndColumn(text, locator.offset),
                        locator.path.empty() ? "" : locator.path + ": ", Reason(e.what(), syntax)));
    }
}

}  // namespace ps
