/*
 * Tests a text source by itself: it reads an XML resource under an asset root, chooses a language
 * column and answers lookups by key, by key parts or by index. Most cases write the file, set the
 * device language and leave the reading to the first lookup, while Init(true) forces a new read. A
 * failed lookup returns an empty string, so the tests also compare the log, which tells a missing
 * key from a file that could not be read. The last test takes its source from scene data in an
 * engine instead of from the fixture.
 */
#include "localization/QvTextSource.h"

#include <gtest/gtest.h>

#include "localization/RegisterLocalizationTypes.h"
#include "platform/core/Device.h"
#include "support/LogCapture.h"
#include "support/TestWorld.h"

namespace ps::QvTools {
namespace {

// The tests search the log for these Russian texts, so they must match the wording the source
// logs. This one says that a localization key was not found.
constexpr const char* kMissingKey = "Не найден ключ локализации: ";
// Says that the dictionary has duplicates, which will be skipped.
constexpr const char* kDuplicates = "В словаре локализации есть дубликаты! Они будут пропущены.";
// Says that the language was changed to an unknown one and the default will be used.
constexpr const char* kUnknownLanguage =
    "Язык сменён на неизвестый, будет использован язык по умолчанию.";

// A source reading tmp/<name>.xml on a device speaking `device`.
class TextSourceTest : public ::testing::Test {
protected:
    ~TextSourceTest() override { Device::Reset(); }

    // Hands out the fixture's single source with the file and the device language replaced. It
    // reads nothing itself, and a table already read is kept, so a test that calls it repeatedly
    // must force each read with Init(true).
    QvTextSource& Source(const std::string& xml, const std::string& device = "en") {
        Device::SetLanguageOverride(device);
        Write(xml);
        source.resource = "Texts";
        source.SetAssetRoot(dir.path());
        return source;
    }
    void Write(const std::string& xml) const { dir.Write("Texts.xml", xml); }

    test::TempDir dir;
    test::LogCapture log;
    QvTextSource source;
};

// The RU column has two kinds of gap: bye holds an empty text, only_en has no RU attribute at all.
// The source treats them differently.
const std::string kTwoLanguages = R"(<texts>
  <hello EN="Hello" RU="Привет"/>
  <bye EN="Bye" RU=""/>
  <only_en EN="English only"/>
</texts>)";

TEST_F(TextSourceTest, DeviceLanguageChoosesTheColumnAndUnknownLanguagesReadEnglish) {
    // The region and encoding after ru do not matter. The other three devices have no column in
    // this file, so the source switches its language to EN.
    const struct {
        const char* device;
        const char* language;
        const char* hello;
    } cases[] = {{"ru_RU.UTF-8", "RU", "Привет"},
                 {"fr_FR", "EN", "Hello"},
                 {"de", "EN", "Hello"},
                 {"zh_TW", "EN", "Hello"}};
    for (const auto& c : cases) {
        QvTextSource& s = Source(kTwoLanguages, c.device);
        s.Init(true);
        EXPECT_EQ(s.language, c.language) << c.device;
        EXPECT_EQ(s.GetLocalText("hello"), c.hello) << c.device;
    }
}

TEST_F(TextSourceTest, EmptyTextFallsBackToEnglishAndAMissingColumnLeavesTheEntryOut) {
    QvTextSource& s = Source(kTwoLanguages, "ru");
    EXPECT_EQ(s.GetLocalText("bye"), "Bye");
    // Only hello and bye are counted. The entry without an RU attribute is left out silently when
    // the file is read, and it becomes an error only when its key is looked up below.
    EXPECT_EQ(s.KeysTotal(), 2);
    EXPECT_EQ(log.CountAt("error"), 0);

    EXPECT_EQ(s.GetLocalText("only_en"), "");
    EXPECT_TRUE(log.HasExact(std::string("error: ") + kMissingKey + "[only_en]"));
}

TEST_F(TextSourceTest, ExtraKeyColumnsBecomePartsOfTheKey) {
    // The attribute ctx is no language code, so its value joins the element name in the key: the
    // two title entries have different keys and are no duplicates.
    QvTextSource& s = Source(R"(<t>
      <title EN="Main menu" RU="Главное меню" ctx="menu"/>
      <title EN="Paused" RU="Пауза" ctx="pause"/>
    </t>)",
                             "ru");
    EXPECT_EQ(s.GetLocalText("title", {"menu"}), "Главное меню");
    EXPECT_EQ(s.GetLocalText("title", std::vector<std::string>{"pause"}), "Пауза");
    // A list, a vector and a ready-made Key of the same parts all find the same entry.
    EXPECT_EQ(s.GetLocalText(QvTextSource::Key(std::vector<std::string>{"title", "pause"})),
              "Пауза");
    EXPECT_EQ(s.languageCodes(), (std::vector<std::string>{"EN", "RU"}));
    EXPECT_EQ(s.extraKeys(), (std::vector<std::string>{"ctx"}));
    EXPECT_EQ(log.CountAt("error"), 0);

    // The name alone is not enough once the file has an extra key column; it does not fall back to
    // the first title.
    EXPECT_EQ(s.GetLocalText("title"), "");
    EXPECT_TRUE(log.HasExact(std::string("error: ") + kMissingKey + "[title]"));
    EXPECT_EQ(s.GetLocalText("foo", {"a", "b"}), "");
    // The message puts the first part in brackets and lists the others after it.
    EXPECT_TRUE(log.HasExact(std::string("error: ") + kMissingKey + "[foo], a, b"));
    EXPECT_EQ(log.CountAt("error"), 2);
}

TEST_F(TextSourceTest, FirstOfEqualKeysWinsWithOneMessagePerSkippedEntry) {
    QvTextSource& s = Source(R"(<t>
      <a EN="first" ctx="x"/><a EN="second" ctx="x"/><a EN="third" ctx="x"/><a EN="other" ctx="y"/>
    </t>)");
    EXPECT_EQ(s.GetLocalText("a", {"x"}), "first");
    EXPECT_EQ(s.GetLocalText("a", {"y"}), "other");
    EXPECT_EQ(s.KeysTotal(), 2);
    // Three entries share the key a, x. The second and third are skipped with a message each,
    // which makes two messages and leaves two keys.
    EXPECT_EQ(log.CountAt("info", kDuplicates), 2);
}

TEST_F(TextSourceTest, TextsAndKeyPartsAreReadInMarkupForm) {
    QvTextSource& s = Source(R"(<t>
      <tj EN="Tom &amp; Jerry" ctx="a&lt;b"/>
      <tags EN="&lt;b&gt;bold&lt;/b&gt; &quot;q&quot; &#233;" ctx="-"/>
    </t>)");
    // The characters &, < and > stay escaped in texts and in key parts, so the lookup must pass
    // a&lt;b. Quotes and numeric references are resolved: &quot; gives a plain quote and &#233;
    // gives é.
    EXPECT_EQ(s.GetLocalText("tj", {"a&lt;b"}), "Tom &amp; Jerry");
    EXPECT_EQ(s.GetLocalText("tags", {"-"}), "&lt;b&gt;bold&lt;/b&gt; \"q\" é");
}

TEST_F(TextSourceTest, IndexLookupsFollowDocumentOrderAndRejectOutOfRange) {
    // The names are out of alphabetical order on purpose: index 0 must give c, the first in the
    // file, and not a.
    QvTextSource& s = Source("<t><c EN='3'/><a EN='1'/><b EN='2'/></t>");
    EXPECT_EQ(s.KeysTotal(), 0);  // nothing read yet
    EXPECT_EQ(s.GetLocalText(0), "3");
    EXPECT_EQ(s.GetLocalText(2), "2");
    EXPECT_EQ(s.GetLocalText(-1), "");
    // KeysTotal() is 3 by now, one past the last valid index.
    EXPECT_EQ(s.GetLocalText(s.KeysTotal()), "");
    EXPECT_EQ(s.dictionary()->at(1).first.ToString(), "[a]");
}

TEST_F(TextSourceTest, BrokenResourcesAreLoggedLeaveTheSourceUnreadAndAreRetried) {
    const struct {
        const char* name;
        // The binary case passes its length because it holds a NUL, where a C string would end: 14
        // bytes, the NUL, \x01 and the 4 bytes of </t> make 20.
        std::string xml;  // empty name of a file: the file is not written
        // Part of the expected error. Once one entry has ctx, each entry needs it, even one
        // without a text in the chosen language. An empty RU text is a fault only where no EN text
        // can replace it.
        const char* reason;
    } cases[] = {
        {"missing file", "", "no such file"},
        {"binary", std::string("<t><a EN='x'/>\0\x01</t>", 20), "not UTF-8 text"},
        {"bad utf-8", "<t><a EN='\xC3\x28'/></t>", "not UTF-8 text"},
        {"not well-formed", "<t><a EN='x'></t>", "malformed XML on line 1"},
        {"empty file", " ", "malformed XML"},
        {"duplicate attribute", "<t><a EN='x' EN='y'/></t>", "attribute \"EN\" appears twice"},
        {"no entries", "<t><!-- nothing --></t>", "holds no entries"},
        {"extra key missing", "<t><a EN='x' ctx='1'/>\n<b EN='y'/></t>",
         "entry <b> on line 2 has no extra key attribute \"ctx\""},
        {"extra key missing, other language", "<t><a EN='x' RU='y' ctx='1'/><b RU='z'/></t>",
         "entry <b>"},
        {"empty text, no English", "<t><a RU='' DE='x'/></t>", "empty RU text and no EN attribute"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder and source for each case keep a file or table of an earlier one from
        // answering.
        test::TempDir folder;
        QvTextSource s;
        s.resource = "Texts";
        s.SetAssetRoot(folder.path());
        Device::SetLanguageOverride("ru");
        if (!c.xml.empty()) folder.Write("Texts.xml", c.xml);
        log.Clear();

        EXPECT_NO_THROW(EXPECT_EQ(s.GetLocalText("a"), ""));
        EXPECT_FALSE(s.inited());
        EXPECT_EQ(s.KeysTotal(), 0);
        EXPECT_EQ(log.CountAt("error", "Texts.xml"), 1);
        EXPECT_EQ(log.CountAt("error", c.reason), 1) << log.Lines().back();
        EXPECT_EQ(log.CountAt("error", kMissingKey), 0);  // the read failed, not the key

        EXPECT_EQ(s.GetLocalText(0), "");  // every lookup tries again
        // The second lookup has read the file again and logged the same reason once more.
        EXPECT_EQ(log.CountAt("error", c.reason), 2);

        // The repaired file is picked up by the next lookup without Init, because a failed read
        // leaves the source uninitialized.
        folder.Write("Texts.xml", "<t><a EN='fixed' RU='исправлено'/></t>");
        EXPECT_EQ(s.GetLocalText("a"), "исправлено");
        EXPECT_TRUE(s.inited());
    }
}

TEST_F(TextSourceTest, ReadsOnceUntilForced) {
    QvTextSource& s = Source("<t><a EN='old'/></t>");
    EXPECT_EQ(s.GetLocalText("a"), "old");
    Write("<t><a EN='new'/></t>");
    // Init(false) does nothing while a table is held, so the changed file goes unnoticed until the
    // forced read.
    s.Init(false);
    EXPECT_EQ(s.GetLocalText("a"), "old");
    s.Init(true);
    EXPECT_EQ(s.GetLocalText("a"), "new");
}

TEST_F(TextSourceTest, AFailedForcedReadDropsTheOldTable) {
    QvTextSource& s = Source("<t><a EN='old'/></t>");
    EXPECT_EQ(s.GetLocalText("a"), "old");
    // The unclosed root makes the forced read fail. The source then has no dictionary at all, and
    // the lookup below gives an empty text instead of old.
    Write("<t>");
    s.Init(true);
    EXPECT_FALSE(s.inited());
    EXPECT_EQ(s.dictionary(), nullptr);
    EXPECT_EQ(s.GetLocalText("a"), "");
}

TEST_F(TextSourceTest, ChangeLanguageLastsOnlyWithoutRuntimeLanguageDefinition) {
    QvTextSource& s = Source(kTwoLanguages, "en");
    s.runtimeLanguageDefinition = false;
    s.language = "EN";

    s.ChangeLanguage("RU");  // before the first read no code is known yet
    EXPECT_EQ(log.CountAt("info", kUnknownLanguage), 1);
    // Despite the message, RU was kept, and the read that this lookup starts finds its column.
    EXPECT_EQ(s.GetLocalText("hello"), "Привет");

    s.ChangeLanguage("EN");
    EXPECT_EQ(s.GetLocalText("hello"), "Hello");
    // After a read the codes of the file are known, so changing to EN adds no message. PT below
    // has no column and puts the language back to EN.
    EXPECT_EQ(log.CountAt("info", kUnknownLanguage), 1);

    s.ChangeLanguage("PT");  // a code without a column
    EXPECT_EQ(log.CountAt("info", kUnknownLanguage), 2);
    EXPECT_EQ(s.language, "EN");
    EXPECT_EQ(s.GetLocalText("hello"), "Hello");

    s.runtimeLanguageDefinition = true;  // the device language wins at every read
    s.ChangeLanguage("RU");
    EXPECT_EQ(s.GetLocalText("hello"), "Hello");
}

TEST(TextSourceEngineTest, ReadsFromTheEngineAssetRootAndIsConfigurableAsSceneData) {
    test::TestWorld world;
    RegisterLocalizationTypes();
    // No asset root is set on the source here: it finds Words.xml in the folder of the engine's
    // world.
    world.assets().Write("Words.xml", "<t><hi EN='Hi' JP='やあ'/></t>");
    world.LoadScene("S", R"({"objects": [{"name": "Texts", "components": [
        {"type": "QvTextSource", "resource": "Words", "language": "JP",
         "runtimeLanguageDefinition": false}]}]})");
    auto* source = world.engine().FindFirst<QvTextSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetLocalText("hi"), "やあ");
}

}  // namespace
}  // namespace ps::QvTools
