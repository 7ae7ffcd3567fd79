/*
 * Turns a device locale tag into one of the shipped text codes. The tag is split into lower-case
 * subtags, the first picks the language, and for Chinese the later ones decide the script. An
 * empty result means no match, which only DeviceLanguageCode turns into the default.
 */
#include "localization/LanguageCodes.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/core/Device.h"

namespace ps::QvTools {

namespace {

// The cast to unsigned char is required: std::tolower is undefined for negative values, which a
// plain char can hold.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "zh_Hant_TW.UTF-8@x" -> {"zh", "hant", "tw"}; the encoding and modifier are dropped.
std::vector<std::string> Subtags(std::string_view tag) {
    // Without a separator find_first_of gives npos, and substr then keeps the whole tag.
    tag = tag.substr(0, tag.find_first_of(".@:"));
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= tag.size()) {
        const std::size_t end = std::min(tag.find_first_of("-_", start), tag.size());
        // Empty pieces are skipped, so "zh--TW" still gives two subtags and an empty tag gives
        // none.
        if (end > start) parts.push_back(Lower(tag.substr(start, end - start)));
        start = end + 1;
    }
    return parts;
}

bool IsTraditionalChinese(const std::vector<std::string>& subtags) {
    bool hant = false;
    bool hans = false;
    bool traditionalRegion = false;
    // Starts at 1 because subtag 0 is the language.
    for (std::size_t i = 1; i < subtags.size(); ++i) {
        const std::string& s = subtags[i];
        hant = hant || s == "hant";
        hans = hans || s == "hans";
        traditionalRegion = traditionalRegion || s == "tw" || s == "hk" || s == "mo";
    }
    // An explicit script beats the region: "zh-Hans-HK" is not Traditional, "zh-HK" is.
    return hant || (traditionalRegion && !hans);
}

}  // namespace

bool IsLanguageCode(std::string_view name) {
    return std::find(LANGUAGE_CODES.begin(), LANGUAGE_CODES.end(), name) != LANGUAGE_CODES.end();
}

std::string LanguageCodeFor(std::string_view deviceLanguage) {
    const std::vector<std::string> subtags = Subtags(deviceLanguage);
    if (subtags.empty()) return "";
    const std::string& language = subtags.front();
    if (language == "en") return "EN";
    if (language == "ru") return "RU";
    if (language == "de") return "DE";
    if (language == "pt") return "PT";
    if (language == "ja") return "JP";
    if (language == "zh") return IsTraditionalChinese(subtags) ? "" : "CN";
    // Our own column names are accepted as well ("--lang JP").
    std::string upper(language);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only a lone subtag may be a column name: "jp" gives "JP", but "jp-x" gives an empty string.
    return subtags.size() == 1 && IsLanguageCode(upper) ? upper : "";
}

std::string DeviceLanguageCode() {
    std::string code = LanguageCodeFor(Device::SystemLanguage());
    return code.empty() ? std::string(DEFAULT_LANGUAGE_CODE) : code;
}

}  // namespace ps::QvTools
