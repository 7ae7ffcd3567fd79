/*
 * Checks how device locale strings are reduced to the game's language codes, and what the device
 * lookup answers when none fits. The plain mapping gives an empty code for an unsupported locale,
 * while the device lookup gives EN.
 */
#include "localization/LanguageCodes.h"

#include <gtest/gtest.h>

#include "platform/core/Device.h"

namespace ps::QvTools {
namespace {

TEST(LanguageCodesTest, MapsDeviceLanguagesToTheSixCodes) {
    // For Chinese an explicit script outranks the region: zh-Hans-HK gives CN, while zh-Hant-CN
    // gives an empty code. Without a script the region decides, so zh_SG is CN and zh_TW is empty.
    const struct {
        const char* device;
        const char* code;
    } cases[] = {
        {"en", "EN"},          {"en_US.UTF-8", "EN"},
        {"ru", "RU"},          {"ru_RU.UTF-8", "RU"},
        {"de_AT", "DE"},       {"pt_BR", "PT"},
        {"pt-PT", "PT"},       {"ja", "JP"},
        {"ja_JP.UTF-8", "JP"}, {"zh", "CN"},
        {"zh_CN", "CN"},       {"zh-Hans", "CN"},
        {"zh-Hans-HK", "CN"},  {"zh_SG", "CN"},
        {"zh_TW", ""},         {"zh-Hant", ""},
        {"zh_HK.UTF-8", ""},   {"zh-MO", ""},
        {"zh-Hant-CN", ""},    {"fr", ""},
        {"es_ES", ""},         {"", ""},
        {"JP", "JP"},          {"cn", "CN"},
    };
    for (const auto& c : cases) EXPECT_EQ(LanguageCodeFor(c.device), c.code) << c.device;
}

TEST(LanguageCodesTest, DeviceWithoutACodeFallsBackToEnglish) {
    Device::SetLanguageOverride("fr");
    EXPECT_EQ(DeviceLanguageCode(), "EN");
    Device::SetLanguageOverride("zh-TW");
    EXPECT_EQ(DeviceLanguageCode(), "EN");
    Device::SetLanguageOverride("ru");
    EXPECT_EQ(DeviceLanguageCode(), "RU");
    // The override is static state, so it must not outlast the test.
    Device::Reset();
}

TEST(LanguageCodesTest, OnlyTheExactCodesNameLanguageColumns) {
    for (auto code : LANGUAGE_CODES) EXPECT_TRUE(IsLanguageCode(code));
    for (auto name : {"en", "ctx", "ES", "", "ENG"}) EXPECT_FALSE(IsLanguageCode(name)) << name;
}

}  // namespace
}  // namespace ps::QvTools
