// The text resource the game ships: it must read cleanly in every language, carry every text in
// all six, and hold real translations.
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "localization/GameText.h"
#include "localization/LanguageCodes.h"
#include "localization/QvTextSource.h"
#include "screens/GameplayScreen.h"
#include "support/LogCapture.h"

namespace ps::QvTools {
namespace {

const std::filesystem::path kAssets = PROPSTORM_ASSET_DIR;

// Texts that are rightly the same as the English one.
const std::set<std::pair<std::string, std::string>> kSameAsEnglish = {
    {"level", "DE"},         // German games say "Level"
    {"combo", "PT"},         // "Combo" is the Portuguese word as well
    {"fighter_gold", "DE"},  // and "Gold" the German one
};

// The keys the code asks for itself (GameText) and the special results it registers, which the
// scenes name in place of keys.
const std::set<std::string> kCodeKeys = {
    GameText::LEVEL,       GameText::SCORE,        GameText::COMBO,       GameText::TOTAL_SCORE,
    GameText::LOADING,     GameText::LOSE_STRUCK,  GameText::LOSE_HAMMER, GameText::LOSE_TORNADO,
    GameText::LOSE_BARREL, GameText::LOSE_FALL,    GameText::LOSE_POINTS, GameText::ROUND_COINS,
    GameText::ON,          GameText::OFF};
const std::set<std::string> kSpecialResults = {GameplayScreen::FAKE_LEVEL_SPECIAL};

// Every key the shipped scenes and prefabs look up: QvLocalizeMe codes (or, with substitutes,
// the substitutes' results) and GUILocalizationTool entries, wherever they sit in the tree.
void CollectKeys(const nlohmann::json& node, std::set<std::string>& keys) {
    if (node.is_array()) {
        for (const auto& item : node) CollectKeys(item, keys);
        return;
    }
    if (!node.is_object()) return;
    const std::string type = node.value("type", "");
    if (type == "QvLocalizeMe") {
        const auto substitutes = node.value("substitutes", nlohmann::json::array());
        if (substitutes.empty()) keys.insert(node.value("code", ""));
        for (const auto& s : substitutes)
            if (!kSpecialResults.count(s.value("result", ""))) keys.insert(s.value("result", ""));
    }
    if (type == "GUILocalizationTool")
        for (const char* list : {"localizedTexts", "localizedTextMPs"})
            for (const auto& entry : node.value(list, nlohmann::json::array()))
                keys.insert(entry.value("key", ""));
    for (const auto& [name, value] : node.items()) CollectKeys(value, keys);
}

std::set<std::string> UsedKeys() {
    std::set<std::string> keys = kCodeKeys;
    for (const char* folder : {"scenes", "prefabs"})
        for (const auto& file : std::filesystem::recursive_directory_iterator(kAssets / folder)) {
            if (file.path().extension() != ".json") continue;
            std::ifstream in(file.path());
            CollectKeys(nlohmann::json::parse(in, nullptr, true, /*ignore_comments=*/true), keys);
        }
    return keys;
}

// Every "{...}" in the text.
std::set<std::string> Placeholders(const std::string& text) {
    std::set<std::string> found;
    for (auto open = text.find('{'); open != std::string::npos;) {
        const auto close = text.find('}', open);
        if (close == std::string::npos) break;
        found.insert(text.substr(open, close - open + 1));
        open = text.find('{', close + 1);
    }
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
}

TEST(ShippedLocalizationTest, EveryKeyInUseHasATextInEveryLanguage) {
    const std::set<std::string> used = UsedKeys();
    // The walk finds the HUD's labels (the scoreboard names among them), not only the code's keys.
    for (const char* key : {"player_name", "fighter_red", "tornado_alert", GameText::LEVEL})
        EXPECT_TRUE(used.count(key)) << key << " is not among the keys found";
    for (std::string_view code : LANGUAGE_CODES) {
        SCOPED_TRACE(std::string(code));
        test::LogCapture log;
        QvTextSource source;
        source.resource = "Localization";
        source.runtimeLanguageDefinition = false;
        source.language = std::string(code);
        source.SetAssetRoot(kAssets);
        for (const std::string& key : used) EXPECT_NE(source.GetLocalText(key), "") << key;
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    }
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
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
        if (total == 0) total = source.KeysTotal();
        EXPECT_EQ(static_cast<std::size_t>(source.KeysTotal()), total);
    }
}

}  // namespace
}  // namespace ps::QvTools
