/*
 * Keeps the device facts in one process-wide record, which setters overwrite and a registered
 * reset returns to its defaults. The system language is worked out on each call, from the override
 * or else the environment, so a change to either shows at once. Locale values go through a parser
 * that splits them into language, script and region. Nothing here locks, so readers and setters
 * belong on one thread.
 */
#include "platform/core/Device.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "platform/core/StaticState.h"

namespace ps {

namespace {
struct DeviceState {
    std::optional<std::string> languageOverride;
    int width = 540;
    int height = 960;
    float dpi = 160.0f;
    bool keepAwake = false;
};

DeviceState& State() {
    static DeviceState state;
    // Runs once, on the first call; the lambda needs no capture because `state` is static.
    static const bool registered = StaticState::Register([] { state = DeviceState{}; });
    (void)registered;
    return state;
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool AllOf(std::string_view s, bool (*test)(char)) {
    // std::all_of is true for an empty range, so without the first test "_US" would pass as a
    // locale with an empty language.
    return !s.empty() && std::all_of(s.begin(), s.end(), test);
}

std::string Cased(std::string_view s, bool upperFirst, bool upperRest) {
    std::string out;
    for (char c : s) {
        // std::toupper and std::tolower are undefined for negative values, which a plain char may
        // hold.
        const auto u = static_cast<unsigned char>(c);
        const bool upper = out.empty() ? upperFirst : upperRest;
        out.push_back(static_cast<char>(upper ? std::toupper(u) : std::tolower(u)));
    }
    return out;
}

}  // namespace

std::string Device::LanguageFromLocale(const std::string& value) {
    // LANGUAGE may hold a colon-separated list; the first entry counts. The encoding (".UTF-8")
    // and the modifier ("@euro") say nothing about the language.
    std::string_view tag(value);
    tag = tag.substr(0, tag.find_first_of(":.@"));
    std::string language, script, region;
    std::size_t start = 0;
    // "ru_RU" gives parts at 0 and 3, then start becomes 6 and ends the loop. An empty tag still
    // gets one pass, where its empty first part is refused.
    for (bool first = true; start <= tag.size(); first = false) {
        const std::size_t end = std::min(tag.find_first_of("_-", start), tag.size());
        const std::string_view part = tag.substr(start, end - start);
        start = end + 1;
        if (first) {
            if (!AllOf(part, IsLetter)) return "";
            language = Cased(part, false, false);
        } else if (part.size() == 4 && AllOf(part, IsLetter) && script.empty() && region.empty()) {
            // Taken once and only ahead of a region; parts that fit neither form are skipped.
            script = Cased(part, true, false);  // "Hant", "Latn"
        } else if (((part.size() == 2 && AllOf(part, IsLetter)) ||
                    (part.size() == 3 && AllOf(part, IsDigit))) &&
                   region.empty()) {
            region = Cased(part, true, true);  // "TW", "419"
        }
    }
    if (language == "c" || language == "posix") return "";
    // Region and script are kept: they tell Traditional Chinese (zh-TW, zh-Hant) from Simplified.
    return language + (script.empty() ? "" : "-" + script) + (region.empty() ? "" : "-" + region);
}

std::string Device::SystemLanguage() {
    if (State().languageOverride) return *State().languageOverride;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        // "C" parses to empty, so the search moves on: LC_ALL=C with LANG=ru_RU.UTF-8 gives
        // "ru-RU".
        const std::string code = LanguageFromLocale(value);
        if (!code.empty()) return code;
    }
    return "en";
}

void Device::SetLanguageOverride(std::optional<std::string> code) {
    // std::nullopt brings the environment lookup back.
    State().languageOverride = std::move(code);
}

int Device::ScreenWidth() { return State().width; }
int Device::ScreenHeight() { return State().height; }
float Device::Dpi() { return State().dpi; }
void Device::SetScreen(int width, int height, float dpi) {
    State().width = width;
    State().height = height;
    State().dpi = dpi;
}

bool Device::KeepAwake() { return State().keepAwake; }
void Device::SetKeepAwake(bool on) { State().keepAwake = on; }

bool Device::IsDevelopmentBuild() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

void Device::Reset() { State() = DeviceState{}; }

}  // namespace ps
