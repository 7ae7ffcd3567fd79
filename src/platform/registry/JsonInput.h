// Reading JSON that a player or designer may have edited. Every data file of the game (scenes,
// prefabs, configs, animation controllers, particle effects, sound recipes, physics settings) is
// parsed by ParseJson, and every message that quotes a piece of the input (a name, a key, a value)
// quotes it through CutInput / QuoteInput, so a 200 MB string cannot flood the log.
// Plain functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <tl/expected.hpp>

namespace ps {

using Json = nlohmann::json;

// Arrays and objects nested inside each other in one file [Limit: <= 1024]. Deep enough for the
// deepest object tree a scene may hold (see kMaxObjectDepth), shallow enough for the library's
// own recursive copy and write-out, which overflow the stack at a few thousand levels.
inline constexpr std::size_t kMaxJsonNesting = 1024;
// Bytes of one piece of input quoted in a message; longer input is cut and its length given.
inline constexpr std::size_t kMaxQuotedBytes = 80;

// `text` itself, or its first `maxBytes` (never half a UTF-8 character) followed by
// "... (N bytes)".
std::string CutInput(std::string_view text, std::size_t maxBytes = kMaxQuotedBytes);
// CutInput(text) between single quotes: 'Coin'.
std::string QuoteInput(std::string_view text);
// A short description of a value for messages: scalars as written (cut), containers by their
// size ("an array of 3 items", "an object of 2 fields"). Never writes out a whole tree.
std::string DescribeJson(const Json& value);

enum class JsonComments { Refused, Allowed };

// Parses the whole of `text`. Every error the library can raise is caught, and the message names
// `label`, the line and column and the path of the value being read:
//   "scenes/Game.json: line 4, column 23: objects[0].position[1]: number overflow parsing '1e400'"
// Nesting deeper than kMaxJsonNesting, and a NUL byte anywhere (which the library would take for
// the end of the text), are refused before the library sees the text.
tl::expected<Json, std::string> ParseJson(std::string_view text, const std::string& label,
                                          JsonComments comments = JsonComments::Refused);

// The value of `v` when it is a JSON integer within [min, max]; nullopt for anything else
// (fractions, other types, and unsigned integers beyond the signed range, which the library
// would otherwise wrap to negative numbers).
std::optional<std::int64_t> IntegerIn(const Json& v, std::int64_t min, std::int64_t max);

}  // namespace ps
