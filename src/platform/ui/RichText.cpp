/*
 * Turns text with bold, colour and size tags into a list of styled spans. The text is first cut
 * into tokens, then closing tags are paired with opening ones, and last the tokens are walked with
 * a stack of styles whose bottom entry is the base style. Pairing has to finish before the walk,
 * because a tag without a partner is output as ordinary text and must not touch the stack. Tokens
 * are views into the source text, so it has to stay unchanged until the parse returns.
 */
#include "platform/ui/RichText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace ps {

namespace {

enum class TokenKind { Text, Open, Close };

// One piece of the source. The colour, size and bold flags tell which part of an opening tag's
// style applies; the rest is inherited from the enclosing style.
struct Token {
    TokenKind kind = TokenKind::Text;
    std::string_view raw;   // the source characters
    std::string_view name;  // tag name for Open/Close
    TextStyle style;        // Open: how the tag changes the style (applied on top)
    bool colour = false, size = false, bold = false;
    bool matched = false;
};

// A decimal number, as std::from_chars reads one (no leading '+' or space), whole or nothing.
std::optional<float> ParseFloat(std::string_view v) {
    float value = 0;
#if defined(__cpp_lib_to_chars)
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    // Characters left over after the number reject the whole value, so "12px" is no number.
    if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
#else
    // The browser build's C++ library has no floating-point from_chars.
    if (v.empty() || v.front() == '+' || std::isspace(static_cast<unsigned char>(v.front()))) return std::nullopt;
    // strtof needs a terminated string, which a view does not promise, hence the copy. Empty input
    // was refused above because its end pointer would equal the text's end and pass as 0.
    const std::string text(v);
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
#endif
    return value;
}

std::optional<float> ParseSize(std::string_view v) {
    const std::optional<float> value = ParseFloat(v);
    // The finite check matters because the number parsers also accept "inf" and "nan", and a NaN
    // would slip through both range comparisons.
    if (!value || !std::isfinite(*value) || *value <= 0 || *value > 1000.0f) return std::nullopt;
    return value;
}

// Reads the tag between '<' and '>'; a tag that is not understood stays text.
Token ReadTag(std::string_view raw) {
    Token t;
    t.raw = raw;
    // The caller passes both angle brackets, so raw has at least two characters and "<>" gives an
    // empty inner part, which stays text.
    const std::string_view inner = raw.substr(1, raw.size() - 2);
    if (inner == "b") return t.kind = TokenKind::Open, t.name = "b", t.bold = true, t;
    if (inner == "/b" || inner == "/color" || inner == "/size")
        return t.kind = TokenKind::Close, t.name = inner.substr(1), t;
    const auto eq = inner.find('=');
    if (eq == std::string_view::npos) return t;
    const std::string_view name = inner.substr(0, eq);
    std::string_view value = inner.substr(eq + 1);
    // Quotes are removed only as an equal pair; the length check keeps a single quote character
    // from counting as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    if (name == "color") {
        if (auto c = ParseRichColor(value)) {
            t.kind = TokenKind::Open, t.name = "color", t.colour = true, t.style.color = *c;
        }
    } else if (name == "size") {
        if (auto s = ParseSize(value))
            t.kind = TokenKind::Open, t.name = "size", t.size = true, t.style.size = *s;
    }
    return t;
}

// Cuts the text into literal runs and recognised tags, in source order. textStart marks the
// beginning of the literal run not yet output.
void Tokenise(std::string_view text, std::vector<Token>& tokens) {
    tokens.clear();
    std::size_t textStart = 0, i = 0;
    const auto flushText = [&](std::size_t end) {
        if (end > textStart)
            tokens.push_back({TokenKind::Text, text.substr(textStart, end - textStart)});
    };
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const auto close = text.find('>', i + 1);
        const auto nextOpen = text.find('<', i + 1);
        // A '<' with no '>' after it, or with another '<' coming first, is literal. In "1 < 2
        // <b>x</b>" the first '<' is skipped this way and <b> is still found.
        if (close == std::string_view::npos ||
            (nextOpen != std::string_view::npos && nextOpen < close)) {
            ++i;
            continue;
        }
        Token tag = ReadTag(text.substr(i, close - i + 1));
        if (tag.kind != TokenKind::Text) {
            flushText(i);
            tokens.push_back(tag);
            textStart = close + 1;
        }
        // Also skips a tag that was not understood; textStart has not moved then, so its
        // characters stay in the surrounding run.
        i = close + 1;
    }
    flushText(text.size());
}

// Pairs each closing tag with the nearest open tag of its name; tags left over stay literal.
void MatchTags(std::vector<Token>& tokens, std::vector<std::size_t>& open) {
    open.clear();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == TokenKind::Open) {
            open.push_back(i);
        } else if (tokens[i].kind == TokenKind::Close) {
            // Searches from the innermost open tag outwards. For "<b><size=20>x</b>" the closing
            // tag passes over size, matches b and empties the list, so <size=20> is shown as
            // written. Matched pairs therefore always nest properly. A closing tag that finds no
            // partner leaves the list as it was.
            for (std::size_t k = open.size(); k-- > 0;) {
                if (tokens[open[k]].name != tokens[i].name) continue;
                tokens[open[k]].matched = tokens[i].matched = true;
                open.resize(k);  // tags opened inside and never closed stay literal
                break;
            }
        }
    }
}

}  // namespace

// Accepts a listed name, in lower case only, or '#' with six or eight hex digits; anything else
// gives no colour, and ReadTag then keeps the tag as text.
std::optional<Color> ParseRichColor(std::string_view v) {
    struct Named {
        std::string_view name;
        Color color;
    };
    static const Named names[] = {
        {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},
        {"blue", {0, 0, 1, 1}},          {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},         {"yellow", {1, 0.92f, 0.016f, 1}},
        {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},
        {"orange", {1, 0.65f, 0, 1}},    {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"purple", {0.5f, 0, 0.5f, 1}},
        {"lime", {0, 1, 0, 1}},
    };
    for (const auto& n : names)
        if (v == n.name) return n.color;
    if ((v.size() != 7 && v.size() != 9) || v[0] != '#') return std::nullopt;
    unsigned channels[4] = {0, 0, 0, 255};
    for (std::size_t i = 1; i < v.size(); i += 2) {
        // The positions 1, 3, 5 and 7 map to channels 0 to 3, and alpha stays 255 when only six
        // digits are given: "#ff8000" reads as 255, 128, 0, 255. Checking the end pointer refuses
        // a pair such as "1g", where just one digit parses.
        const auto [end, ec] = std::from_chars(v.data() + i, v.data() + i + 2, channels[i / 2], 16);
        if (ec != std::errc() || end != v.data() + i + 2) return std::nullopt;
    }
    return Color(channels[0], channels[1], channels[2], channels[3]) / 255.0f;
}

void ParseRichText(std::string_view text, const TextStyle& base, std::vector<StyledSpan>& out) {
    // Reused by every parse on this thread: parsing allocates only while these grow.
    thread_local std::vector<Token> tokens;
    thread_local std::vector<std::size_t> open;
    thread_local std::vector<TextStyle> styles;
    Tokenise(text, tokens);
    MatchTags(tokens, open);
    styles.assign(1, base);
    std::size_t used = 0;  // spans of `out` in use; their strings keep their storage
    const auto append = [&](std::string_view piece) {
        if (piece.empty()) return;
        // Neighbouring pieces of equal style share a span, so "a</b>b", three tokens with an
        // unmatched tag, comes out as one.
        if (used > 0 && out[used - 1].style == styles.back()) {
            out[used - 1].text.append(piece);
            return;
        }
        if (used == out.size()) out.emplace_back();
        StyledSpan& span = out[used++];
        span.text.assign(piece);
        span.style = styles.back();
    };
    for (const Token& t : tokens) {
        if (t.kind == TokenKind::Text || !t.matched) {
            append(t.raw);
        } else if (t.kind == TokenKind::Open) {
            // Starts from the enclosing style, so nested tags add up and popping restores what
            // held outside the tag.
            TextStyle next = styles.back();
            if (t.colour) next.color = t.style.color;
            if (t.size) next.size = t.style.size;
            if (t.bold) next.bold = true;
            styles.push_back(next);
        } else if (styles.size() > 1) {
            styles.pop_back();
        }
    }
    // Drops spans left from a longer earlier result; empty text leaves the list empty.
    out.resize(used);
}

std::vector<StyledSpan> ParseRichText(std::string_view text, const TextStyle& base) {
    std::vector<StyledSpan> spans;
    ParseRichText(text, base, spans);
    return spans;
}

}  // namespace ps
