// Facts about the device the game runs on: system language (from the locale environment, or an
// override from the command line), screen size and density, keep-awake, platform name and the
// development-build flag. Set up once by the program; read from the main thread.
#pragma once

#include <optional>
#include <string>

namespace ps {

class Device {
public:
    // Two-letter language code ("en", "ru", "zh", ...) from LANGUAGE, LC_ALL, LC_MESSAGES, LANG,
    // in that order; "C"/"POSIX"/unset give "en". An override set by SetLanguageOverride wins.
    static std::string SystemLanguage();
    static void SetLanguageOverride(std::optional<std::string> code);

    // Parses a locale value such as "ru_RU.UTF-8" or "zh_CN:en" into "ru" / "zh"; empty when it
    // names no language.
    static std::string LanguageFromLocale(const std::string& value);

    static int ScreenWidth();
    static int ScreenHeight();
    static float Dpi();
    static void SetScreen(int width, int height, float dpi);

    static bool KeepAwake();
    static void SetKeepAwake(bool on);

    static const char* PlatformName() { return "Linux"; }
    static bool IsDevelopmentBuild();

    static void Reset();
};

}  // namespace ps
