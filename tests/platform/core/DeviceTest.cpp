#include "platform/core/Device.h"

#include <gtest/gtest.h>

namespace ps {
namespace {

// Locale values as the environment holds them, and the language tag the game reads from them.
TEST(DeviceTest, LanguageFromLocaleKeepsScriptAndRegion) {
    const struct {
        const char* locale;
        const char* language;
    } cases[] = {
        {"en", "en"},
        {"en_US.UTF-8", "en-US"},
        {"ru_RU.UTF-8", "ru-RU"},
        {"zh_CN.UTF-8", "zh-CN"},
        {"zh_TW.UTF-8", "zh-TW"},
        {"zh_HK.Big5HKSCS", "zh-HK"},
        {"zh_Hant_TW", "zh-Hant-TW"},
        {"zh-hans-sg", "zh-Hans-SG"},
        {"es_419", "es-419"},
        {"de_DE@euro", "de-DE"},
        {"zh_TW:zh_CN:en", "zh-TW"},  // LANGUAGE lists several; the first counts
        {"C", ""},
        {"C.UTF-8", ""},
        {"POSIX", ""},
        {"", ""},
        {"_TW", ""},
        {"12_34", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Device::LanguageFromLocale(c.locale), c.language) << c.locale;
}

}  // namespace
}  // namespace ps
