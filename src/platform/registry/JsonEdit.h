// Writing a value back into JSON text that a person wrote, without reformatting the rest: the
// inspector's "save to asset" changes only the bytes of the values it edits, so a diff of the
// file shows just those lines. It sits with JsonInput, which reads the same files.
// Plain functions; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <tl/expected.hpp>

namespace ps {

using Json = nlohmann::json;

// One step into a document: a key of an object, or an index of an array.
struct JsonStep {
    std::string key;
    std::size_t index = 0;
    bool isIndex = false;
};
using JsonPath = std::vector<JsonStep>;

// The path in the form load messages give it: "objects[0].children[2].components[1]" ("" is the
// document itself). Keys are plain names: no '.', '[' or ']'.
tl::expected<JsonPath, std::string> ParseJsonPath(std::string_view path);

// A value on one line as the game's files write it: ", " and ": " between items, integers
// without a fraction, and every other number in the fewest digits that read back the same
// (as a float when the value is one: 0.3f is "0.3", not "0.30000001192092896").
std::string FormatJsonValue(const Json& value);

// `text` with member `key` of the object at `path` set to `value` (JSON text, usually from
// FormatJsonValue; it is written as given): an existing value's bytes
// are replaced; a missing key is added after the object's last member, on a line of its own
// with the last member's indentation when the object spans lines, else on the same line.
// Errors name the path (the text is not a document, or the path leads nowhere).
tl::expected<std::string, std::string> SetJsonMember(std::string_view text, const JsonPath& path,
                                                     std::string_view key, std::string_view value);

// `text` with `item` (JSON text) appended to the array at `path`, laid out like SetJsonMember's
// new keys.
tl::expected<std::string, std::string> AppendJsonItem(std::string_view text, const JsonPath& path,
                                                      std::string_view item);

}  // namespace ps
