// The six languages the game ships texts in, by the two-letter codes that name the columns of the
// text resource, and the mapping from the device's language to one of them.
// A fixed, read-only table: every text source shares it; safe to read from any thread.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ps::QvTools {

// Code used when the device language has none, or the resource has no column for it.
inline constexpr std::string_view DEFAULT_LANGUAGE_CODE = "EN";

// English, Russian, Chinese (Simplified), Japanese, German, Portuguese.
inline constexpr std::array<std::string_view, 6> LANGUAGE_CODES = {"EN", "RU", "CN",
                                                                   "JP", "DE", "PT"};

// True for exactly the six codes above (case-sensitive, as attribute names are).
bool IsLanguageCode(std::string_view name);

// The code for a device language given as an ISO 639 code or a locale tag ("ru", "pt_BR",
// "zh-Hans", "zh_TW.UTF-8"); empty when the language has no code. Traditional Chinese (script
// Hant, or region TW/HK/MO without an explicit Hans) has none.
std::string LanguageCodeFor(std::string_view deviceLanguage);

// LanguageCodeFor(ps::Device::SystemLanguage()), or DEFAULT_LANGUAGE_CODE when that is empty.
std::string DeviceLanguageCode();

}  // namespace ps::QvTools
