// Facts about the device the game runs on: system language (from the locale environment, or an
// override from the command line), screen size and density, keep-awake, platform name and the
// development-build flag. Set up once by the program; read from the main thread.
#pragma once

#include <optional>
#include <string>

namespace ps {

class Device {
public:
    // Language tag ("en", "ru-RU", "zh-TW", "zh-Hant", ...) from LANGUAGE, LC_ALL, LC_MESSAGES,
    // LANG, in that order; "C"/"POSIX"/unset give "en". An override set by SetLanguageOverride
    // wins and is returned as given.
    static std::string SystemLanguage();
    static void SetLanguageOverride(std::optional<std::string> code);

    // Parses a locale value into a language tag: the language in lower case, then the script
    // and the region when present ("ru_RU.UTF-8" -> "ru-RU", "zh_TW" -> "zh-TW",
    // "zh_Hant_HK" -> "zh-Hant-HK", "zh_CN:en" -> "zh-CN"); empty when it names no language.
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
