#include "platform/core/Device.h"

#include <cctype>
#include <cstdlib>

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
    static const bool registered = StaticState::Register([] { state = DeviceState{}; });
    (void)registered;
    return state;
}
}  // namespace

std::string Device::LanguageFromLocale(const std::string& value) {
    // LANGUAGE may hold a colon-separated list; the first entry counts.
    const std::string first = value.substr(0, value.find(':'));
    std::string code;
    for (char c : first) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    if (code == "c" || code == "posix") return "";
    return code;
}

std::string Device::SystemLanguage() {
    if (State().languageOverride) return *State().languageOverride;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        const std::string code = LanguageFromLocale(value);
        if (!code.empty()) return code;
    }
    return "en";
}

void Device::SetLanguageOverride(std::optional<std::string> code) {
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
