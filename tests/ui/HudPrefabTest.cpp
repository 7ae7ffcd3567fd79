/*
 * Loads the HUD and joystick prefabs from the asset folder into a headless world and checks what a
 * player would see. The fixture first copies the real files into the world's assets; the tests
 * then instantiate the prefabs, step the world so hooks run, and read widget fields, generated
 * draw data or pixel rectangles. The scoreboard tests reach the screen through the GuiManager that
 * comes with the prefab, show it, step once and only then hand it six fighters.
 */
#include <algorithm>
#include <filesystem>

#include "ScreenTestSupport.h"
#include "fighters/Character.h"
#include "persistence/GameKeys.h"
#include "persistence/StaticData.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/scene/PrefabLibrary.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDrawBuilder.h"
#include "ui/GameplayScreen.h"
#include "ui/GuiManager.h"

namespace ps {
namespace {

// The shipped HUD prefab with the shipped texts.
class HudPrefabTest : public test::ScreenTest {
protected:
    // The base fixture has already written a small Localization.xml, so the copy must overwrite
    // it; otherwise the labels would be checked against the wrong texts. The prefabs folder is
    // created before files go into it.
    HudPrefabTest() {
        const std::filesystem::path shipped = PROPSTORM_ASSET_DIR;
        for (const char* file : {"Localization.xml", "prefabs/Hud.json", "prefabs/Joystick.json"}) {
            std::filesystem::create_directories((world.assets().path() / file).parent_path());
            std::filesystem::copy_file(shipped / file, world.assets().path() / file,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    // Collects text from the draw commands rather than from labels, so hidden or fully transparent
    // text is missing here. Repeated strings are kept, which lets a test count them.
    std::vector<std::string> DrawnTexts() {
        std::vector<std::string> out;
        for (const UiDrawCommand& c : BuildDrawData(world.engine()).commands)
            for (const UiTextRun& run : c.runs) out.push_back(run.text);
        return out;
    }
    // Compares whole runs: "4" is not found in "42".
    static bool Has(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

TEST_F(HudPrefabTest, LoadsHiddenThenShowsCoinsLevelAndSixRows) {
    StaticData::Init();
    // Money and level are stored before the screen exists, so the labels have to pick them up from
    // storage when they start.
    StaticData::SetMoney(42.0f);
    ASSERT_TRUE(world.engine().prefs().SetInt(GameKeys::FAKE_CURRENT_LEVEL, 3));
    auto prefab = world.engine().prefabs().Load("Hud");
    ASSERT_TRUE(prefab) << prefab.error();
    world.engine().Instantiate(**prefab);
    world.Step();

    GuiManager* gui = GuiManager::Instance();
    ASSERT_NE(gui, nullptr);
    // The lookup returns only a screen of the requested type, so the downcast holds.
    auto* hud = static_cast<GameplayScreen*>(gui->GetScreen<GameplayScreen>());
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->object().activeSelf());  // hidden at load
    EXPECT_TRUE(DrawnTexts().empty());

    std::vector<Character*> fighters;
    for (int i = 0; i < 6; ++i) {
        SceneObject& o = world.Create("Fighter" + std::to_string(i));
        // Deactivated before the Character is added, so its hooks do not run; the scoreboard needs
        // only the pointers.
        o.SetActive(false);
        fighters.push_back(&o.AddComponent<Character>());
    }
    gui->ShowScreen<GameplayScreen>();
    world.Step();  // onBegin of the screen and its labels
    hud->SetScoreboard(fighters);
    // Lets the half-second fade finish, so the drawn texts below come from a fully opaque screen.
    world.StepSeconds(0.6);

    EXPECT_EQ(hud->_money->text, "42");
    EXPECT_EQ(hud->_level->text, "3 Level");
    EXPECT_EQ(hud->_tornadoAlert->text, "Tornado ready! Release the stick!");
    // The label already holds its text but has zero alpha, which is why the draw data must not
    // contain it.
    EXPECT_FLOAT_EQ(hud->_tornadoAlert->color.a, 0.0f);
    EXPECT_FALSE(hud->_startCountdown->object().activeSelf());
    const auto texts = DrawnTexts();
    EXPECT_TRUE(Has(texts, "42"));
    EXPECT_TRUE(Has(texts, "3 Level"));
    EXPECT_FALSE(Has(texts, "Tornado ready! Release the stick!"));  // transparent until charged
    for (const char* name : {"You", "Red", "Blue", "Green", "Gold", "Pink"})
        EXPECT_TRUE(Has(texts, name)) << name;
    for (int rank = 1; rank <= 6; ++rank) EXPECT_TRUE(Has(texts, std::to_string(rank))) << rank;
    // Only an exact "0" counts, so neither the money nor the ranks 1 to 6 add to the total.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "0"), 6);  // six scores

    // No step follows: the money label has to react to the change itself, before the next draw
    // data is built.
    StaticData::AddMoney(1.0f);
    EXPECT_TRUE(Has(DrawnTexts(), "43"));
}

// Every row's name comes from the text resource, not only the player's.
TEST_F(HudPrefabTest, FighterNamesAreInThePlayersLanguage) {
    // Replaces the fixture's "en" before the prefab is created, because labels choose their text
    // when they wake.
    Device::SetLanguageOverride("ru");
    auto prefab = world.engine().prefabs().Load("Hud");
    ASSERT_TRUE(prefab) << prefab.error();
    world.engine().Instantiate(**prefab);
    world.Step();
    GuiManager* gui = GuiManager::Instance();
    ASSERT_NE(gui, nullptr);
    auto* hud = static_cast<GameplayScreen*>(gui->GetScreen<GameplayScreen>());
    ASSERT_NE(hud, nullptr);
    std::vector<Character*> fighters;
    for (int i = 0; i < 6; ++i) {
        SceneObject& o = world.Create("Fighter" + std::to_string(i));
        o.SetActive(false);
        fighters.push_back(&o.AddComponent<Character>());
    }
    gui->ShowScreen<GameplayScreen>();
    world.Step();
    hud->SetScoreboard(fighters);  // the rows wake and their labels localize themselves
    world.Step();

    std::vector<std::string> names;
    // Names are gathered in row order, and the comparison below depends on that order as well as
    // on the words.
    for (const Ref<ScoreboardItem>& row : hud->_scoreboardItems) names.push_back(row->_name->text);
    EXPECT_EQ(names, (std::vector<std::string>{"Ты", "Красный", "Синий", "Зелёный", "Золотой",
                                               "Розовый"}));
}

// The stick stays at the bottom of the screen whatever the window's shape: its touch zone is the
// bottom third and its rest point a sixth of the height up, fully on screen.
TEST_F(HudPrefabTest, JoystickKeepsToTheBottomInEveryWindowShape) {
    auto hudPrefab = world.engine().prefabs().Load("Hud");
    auto stickPrefab = world.engine().prefabs().Load("Joystick");
    ASSERT_TRUE(hudPrefab) << hudPrefab.error();
    ASSERT_TRUE(stickPrefab) << stickPrefab.error();
    SceneObject& hud = world.engine().Instantiate(**hudPrefab);
    // Parented to the HUD, so the stick's rectangles are laid out within it.
    SceneObject& stick = world.engine().Instantiate(**stickPrefab, {.parent = &hud});
    world.Step();
    const RectTransform* zone = stick.FindChild("TouchZone")->GetComponent<RectTransform>();
    const RectTransform* base = stick.FindChild("Base")->GetComponent<RectTransform>();

    const struct {
        int width, height;
    } windows[] = {{540, 960}, {1080, 1920}, {1280, 720}, {1920, 1080},
                   {960, 540}, {800, 480},   {600, 600}};
    for (const auto& w : windows) {
        SCOPED_TRACE(std::to_string(w.width) + "x" + std::to_string(w.height));
        // The world is not stepped after the resize, so pixelRect must reflect the new window as
        // soon as it is read.
        Device::SetScreen(w.width, w.height, 160);
        const float height = static_cast<float>(w.height);
        // With y growing downward, the bottom third starts at two thirds of the height. For
        // 540x960 the zone starts at 640 and the base is centred at 800, which is 160 pixels above
        // the bottom edge.
        const UiRect z = zone->pixelRect(), b = base->pixelRect();  // top-left origin, y down
        EXPECT_NEAR(z.y, height * 2.0f / 3.0f, 1.0f) << "the touch zone reaches up to a third";
        EXPECT_NEAR(z.y + z.height, height, 1.0f);
        EXPECT_NEAR(z.width, static_cast<float>(w.width), 1.0f);
        EXPECT_NEAR(b.y + b.height * 0.5f, height * 5.0f / 6.0f, 1.0f) << "rest point a sixth up";
        EXPECT_NEAR(b.x + b.width * 0.5f, w.width * 0.5f, 1.0f);
        // A correct centre does not prove the base fits: in the 800x480 window it sits only 80
        // pixels above the bottom, so half the base's height must not exceed that.
        EXPECT_GE(b.y, 0.0f);
        EXPECT_LE(b.y + b.height, height) << "the base is cut off by the bottom edge";
    }
}

}  // namespace
}  // namespace ps
