// The text resource the game ships: it must read cleanly in every language, carry every text in
// all six, and hold real translations.
#include <regex>
#include <set>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "localization/GameText.h"
#include "localization/LanguageCodes.h"
#include "localization/QvTextSource.h"
#include "support/LogCapture.h"

namespace ps::QvTools {
namespace {

const std::filesystem::path kAssets = PROPSTORM_ASSET_DIR;

// Texts that are rightly the same as the English one.
const std::set<std::pair<std::string, std::string>> kSameAsEnglish = {
    {"level", "DE"},  // German games say "Level"
    {"combo", "PT"},  // "Combo" is the Portuguese word as well
};

// Keys the game's code and scenes look up.
const char* const kUsedKeys[] = {
    GameText::LEVEL,   GameText::SCORE, GameText::COMBO, GameText::TOTAL_SCORE,
    GameText::LOADING, "play",          "win_title",     "next",
    "lose_title",      "retry",         "tornado_alert", "video_skipped",
    "video_error",     "ad_close",      "ad_skip",       "ad_cancel",
};

std::set<std::string> Placeholders(const std::string& text) {
    static const std::regex pattern(R"(\{[^}]*\})");
    std::set<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        found.insert(it->str());
    return found;
}

TEST(ShippedLocalizationTest, EveryEntryHasARealTextInAllSixLanguages) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file((kAssets / "Localization.xml").c_str()));
    int entries = 0;
    for (const pugi::xml_node& entry : document.document_element().children()) {
        if (entry.type() != pugi::node_element) continue;
        ++entries;
        const std::string name = entry.name();
        const std::string english = entry.attribute("EN").value();
        ASSERT_FALSE(english.empty()) << name;
        for (std::string_view code : LANGUAGE_CODES) {
            const std::string text = entry.attribute(std::string(code).c_str()).value();
            EXPECT_FALSE(text.empty()) << name << " " << code;
            EXPECT_EQ(Placeholders(text), Placeholders(english)) << name << " " << code;
            if (code != "EN" && !kSameAsEnglish.count({name, std::string(code)})) {
                EXPECT_NE(text, english) << name << " " << code << " is not translated";
            }
        }
        int attributes = 0;
        for ([[maybe_unused]] const auto& a : entry.attributes()) ++attributes;
        EXPECT_EQ(attributes, 6) << name << " has a column that is not a language";
    }
    EXPECT_GE(entries, static_cast<int>(std::size(kUsedKeys)));
}

TEST(ShippedLocalizationTest, ReadsWithoutMessagesInEveryLanguage) {
    std::size_t total = 0;
    for (std::string_view code : LANGUAGE_CODES) {
        SCOPED_TRACE(std::string(code));
        test::LogCapture log;
        QvTextSource source;
        source.resource = "Localization";
        source.runtimeLanguageDefinition = false;
        source.language = std::string(code);
        source.SetAssetRoot(kAssets);
        source.Init();
        ASSERT_TRUE(source.inited());
        EXPECT_EQ(source.language, code);
        EXPECT_TRUE(source.extraKeys().empty());
        EXPECT_EQ(source.languageCodes().size(), 6u);
        for (const char* key : kUsedKeys) EXPECT_NE(source.GetLocalText(key), "") << key;
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
        if (total == 0) total = source.KeysTotal();
        EXPECT_EQ(static_cast<std::size_t>(source.KeysTotal()), total);
    }
}

}  // namespace
}  // namespace ps::QvTools
