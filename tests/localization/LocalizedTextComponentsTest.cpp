/*
 * Checks how localized texts reach the labels of a scene: through the shared manager, through a
 * component that sits beside its label, and through a tool that pairs keys with labels. The
 * fixture registers the component types, sets the device to German and writes the text resource
 * before a test creates an object. Components are configured while their object is inactive or by
 * scene data, one world step then lets them write, and the tests read the labels back. The
 * captured log shows whether an empty or untouched label came with an error.
 */
#include <gtest/gtest.h>

#include "localization/GUILocalizationTool.h"
#include "localization/QvLocalizationManager.h"
#include "localization/QvLocalizeMe.h"
#include "localization/RegisterLocalizationTypes.h"
#include "platform/core/Device.h"
#include "platform/ui/UiTypes.h"
#include "support/LogCapture.h"
#include "support/TestWorld.h"

namespace ps::QvTools {
namespace {

// Start of the error for an unknown key; the key follows in brackets, as in [nope].
constexpr const char* kMissingKey = "Не найден ключ локализации: ";

// The German text of each entry differs from the English one, so a label filled from the wrong
// column shows up in the comparison.
const char* kTexts = R"(<Localization>
  <level EN="Level" RU="Уровень" CN="关卡" JP="レベル" DE="Stufe" PT="Nível"/>
  <coins EN="Coins" RU="Монеты" CN="金币" JP="コイン" DE="Münzen" PT="Moedas"/>
  <hero EN="Hero" RU="Герой" CN="英雄" JP="ヒーロー" DE="Held" PT="Herói"/>
</Localization>)";

class LocalizedTextTest : public ::testing::Test {
protected:
    // The file name matches the resource that a manager created on demand reads, so tests that
    // place no manager get these texts. The language is set here, before any lookup can read the
    // file.
    LocalizedTextTest() {
        RegisterUiTypes();
        RegisterLocalizationTypes();
        Device::SetLanguageOverride("de");
        world.assets().Write("Localization.xml", kTexts);
    }
    // The language override is held outside the fixture and would carry German into later tests.
    ~LocalizedTextTest() override { Device::Reset(); }

    // A QvLocalizeMe next to a label of type L (none when L is void).
    template <typename L = Label>
    QvLocalizeMe& Localizer(const std::string& code,
                            std::vector<QvLocalizeMe::Substitute> subs = {}) {
        // The object stays inactive until the test activates it, so code and substitutes are in
        // place before the component begins.
        SceneObject& o = world.Create("Text");
        o.SetActive(false);
        // The text "unset" tells a label nobody wrote to from one that was emptied by a missing
        // key.
        if constexpr (!std::is_void_v<L>) o.AddComponent<L>().text = "unset";
        QvLocalizeMe& me = o.AddComponent<QvLocalizeMe>();
        me.code = code;
        me.substitutes = std::move(subs);
        return me;
    }
    // Dereferences the Label without a check, so the object must carry one.
    static std::string TextOf(const QvLocalizeMe& me) { return me.GetComponent<Label>()->text; }

    test::TestWorld world;
    test::LogCapture log;
};

TEST_F(LocalizedTextTest, TheSharedManagerIsFoundOrCreatedOnDemand) {
    // The world holds no manager yet, so this call creates one and reads the resource at once; the
    // second call below must return the same object, not another.
    QvLocalizationManager* created = QvLocalizationManager::Instance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->object().name(), "Auto_QvLocalizationManager");
    EXPECT_EQ(created->resource, "Localization");
    EXPECT_TRUE(created->runtimeLanguageDefinition);
    EXPECT_TRUE(created->inited());
    EXPECT_EQ(created->language, "DE");
    EXPECT_EQ(QvLocalizationManager::Instance(), created);
    EXPECT_EQ(created->GetLocalText("level"), "Stufe");

    // Gone with its scene: the next scene finds its own manager, which keeps its configuration.
    world.assets().Write("Other.xml", R"(<t><level EN="Floor" DE="Etage"/></t>)");
    world.LoadScene("Game", R"({"objects": [{"name": "Texts", "components": [
        {"type": "QvLocalizationManager", "resource": "Other", "language": "EN",
         "runtimeLanguageDefinition": false}]}]})");
    QvLocalizationManager* found = QvLocalizationManager::Instance();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->object().name(), "Texts");
    EXPECT_FALSE(found->inited());  // read by its first lookup
    // The device still speaks German, yet the answer is Floor and not Etage: with
    // runtimeLanguageDefinition off, the EN from the scene data stands.
    EXPECT_EQ(found->GetLocalText("level"), "Floor");
    EXPECT_EQ(world.engine().FindObject("Auto_QvLocalizationManager"), nullptr);
}

TEST_F(LocalizedTextTest, QvLocalizeMeWritesItsLabelAtBeginInTheDeviceLanguage) {
    QvLocalizeMe& plain = Localizer("coins");
    QvLocalizeMe& missing = Localizer("nope");
    // This object carries two labels, a rich one from Localizer and the plain one added next, to
    // show which of them is written.
    QvLocalizeMe& both = Localizer<RichLabel>("hero");
    Label& plainOfBoth = both.object().AddComponent<Label>();
    plainOfBoth.text = "unset";
    QvLocalizeMe& bare = Localizer<void>("coins");
    for (QvLocalizeMe* me : {&plain, &missing, &both, &bare}) me->object().SetActive(true);
    world.Step();

    EXPECT_EQ(TextOf(plain), "Münzen");
    EXPECT_TRUE(plain.hasTextComponent);
    EXPECT_FALSE(plain.isTextPro);
    EXPECT_EQ(TextOf(missing), "");  // a missing key empties the label
    EXPECT_EQ(log.CountAt("error", std::string(kMissingKey) + "[nope]"), 1);
    EXPECT_EQ(both.GetComponent<RichLabel>()->text, "Held");  // only the rich label is set
    EXPECT_EQ(plainOfBoth.text, "unset");
    EXPECT_TRUE(both.isTextPro);
    // The two flags together tell a search that found no label from one that has not run yet.
    EXPECT_TRUE(bare.testedForTextComponent);
    EXPECT_FALSE(bare.hasTextComponent);

    // An own source wins over the shared manager; Init may run again.
    world.assets().Write("Own.xml", R"(<t><coins EN="Gold" DE="Gold!"/></t>)");
    QvTextSource& own = world.Add<QvTextSource>("Own");
    own.resource = "Own";
    plain.textSource = &own;
    plain.Init();
    // Gold! is the DE column of Own.xml: the own source follows the device language too, and the
    // shared table would have given Münzen.
    EXPECT_EQ(TextOf(plain), "Gold!");
}

TEST_F(LocalizedTextTest, SubstitutesFillTheTemplateInOrder) {
    using Sub = QvLocalizeMe::Substitute;
    // With substitutes, the code is the template itself and not a key. {level} becomes Stufe, then
    // both {n} become 7, then {hero} becomes Held: the list sets the order, not the positions in
    // the template.
    QvLocalizeMe& me = Localizer("{n}. {level} {n} - {hero}",
                                 {{"{level}", "level"}, {"{n}", "coins"}, {"{hero}", "hero"}});
    Sub::RegisterSpecial("coins", [] { return std::string("7"); });  // special results win
    me.object().SetActive(true);
    world.Step();
    EXPECT_EQ(TextOf(me), "7. Stufe 7 - Held");

    // The first substitute runs first: its value is searched by the later ones.
    QvLocalizeMe& chained = Localizer("[a]", {{"[a]", "two"}, {"[b]", "hero"}});
    Sub::RegisterSpecial("two", [] { return std::string("[b][b]"); });
    chained.object().SetActive(true);
    world.Step();
    // [a] turns into [b][b], then each [b] into Held. With the two substitutes swapped, [b] would
    // find nothing to replace and the label would end as [b][b].
    EXPECT_EQ(TextOf(chained), "HeldHeld");

    // A mark of nothing but whitespace replaces nothing, although this one does occur in the text.
    const Sub blank{" \t", "hero"};
    EXPECT_EQ(blank.Apply(nullptr, "a \t b"), "a \t b");
    const Sub empty{"", "hero"};
    EXPECT_EQ(empty.Apply(nullptr, "abc"), "abc");
    // Matches are taken from the left and do not overlap: the first two letters of aaa become Held
    // and the third stays.
    const Sub overlap{"aa", "hero"};
    EXPECT_EQ(overlap.Apply(nullptr, "aaa"), "Helda");

    Sub::RegisterSpecial("coins", [] { return std::string("8"); });  // replaced
    EXPECT_EQ((Sub{"#", "coins"}).Apply(nullptr, "#"), "8");
    // A null function erases the entry instead of being stored, as the count of 0 below confirms.
    Sub::RegisterSpecial("coins", nullptr);  // removed: the text key answers again
    EXPECT_EQ((Sub{"#", "coins"}).Apply(nullptr, "#"), "Münzen");
    EXPECT_EQ(Sub::SpecialResults.count("coins"), 0u);
}

TEST_F(LocalizedTextTest, GuiLocalizationToolLocalizesBothListsAtBegin) {
    // The ids a and b tie the tool's entries to their labels. The scene has no manager of its own,
    // so the texts come from the one created on demand.
    world.LoadScene("Game", R"({"objects": [
      {"id": "a", "name": "A", "components": [{"type": "Label"}]},
      {"id": "b", "name": "B", "components": [{"type": "RichLabel"}]},
      {"name": "Tool", "components": [{"type": "GUILocalizationTool",
        "localizedTexts": [{"key": "level", "text": "a"}],
        "localizedTextMPs": [{"key": "hero", "text": "b"}, {"key": "gone", "text": null}]}]}]})");
    world.Step();
    EXPECT_EQ(world.engine().FindObject("A")->GetComponent<Label>()->text, "Stufe");
    EXPECT_EQ(world.engine().FindObject("B")->GetComponent<RichLabel>()->text, "Held");
    // The key gone is missing from the resource as well, yet just one error line names it.
    EXPECT_EQ(log.CountAt("error", "gone"), 1);  // an entry without a label is reported, not fatal
}

}  // namespace
}  // namespace ps::QvTools
