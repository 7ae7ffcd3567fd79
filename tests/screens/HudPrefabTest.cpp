#include <algorithm>
#include <filesystem>
#include <set>

#include "fighters/Character.h"
#include "persistence/GameKeys.h"
#include "persistence/StaticData.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/Camera.h"
#include "platform/scene/PrefabLibrary.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiDrawBuilder.h"
#include "platform/ui/UiEventSystem.h"
#include "screens/GameplayScreen.h"
#include "screens/LosePopup.h"
#include "screens/MainMenuScreen.h"
#include "screens/WinPopup.h"
#include "ui/GuiManager.h"
#include "ui/ScreenTestSupport.h"
#include "ui/ToastMessage.h"

namespace ps {
namespace {

// The shipped HUD prefab with the shipped texts.
class HudPrefabTest : public test::ScreenTest {
protected:
    HudPrefabTest() {
        const std::filesystem::path shipped = PROPSTORM_ASSET_DIR;
        for (const char* file : {"Localization.xml", "prefabs/Hud.json", "prefabs/Joystick.json"}) {
            std::filesystem::create_directories((world.assets().path() / file).parent_path());
            std::filesystem::copy_file(shipped / file, world.assets().path() / file,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    std::vector<std::string> DrawnTexts() {
        std::vector<std::string> out;
        for (const UiDrawCommand& c : BuildDrawData(world.engine()).commands)
            for (const UiTextRun& run : c.runs) out.push_back(run.text);
        return out;
    }
    static bool Has(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // The shipped HUD in `w`, its gameplay screen up with `count` fighters on the scoreboard.
    static GameplayScreen* ShowScoreboard(test::TestWorld& w, int count, std::vector<Character*>& fighters) {
        auto prefab = w.engine().prefabs().Load("Hud");
        EXPECT_TRUE(prefab) << prefab.error();
        if (!prefab) return nullptr;
        w.engine().Instantiate(**prefab);
        w.Step();
        GuiManager* gui = GuiManager::Instance();
        auto* hud = static_cast<GameplayScreen*>(gui->GetScreen<GameplayScreen>());
        for (int i = 0; i < count; ++i) {
            SceneObject& o = w.Create("Fighter" + std::to_string(i));
            o.SetActive(false);
            fighters.push_back(&o.AddComponent<Character>());
        }
        gui->ShowScreen<GameplayScreen>();
        w.Step();
        hud->SetScoreboard(fighters);
        w.Step();
        return hud;
    }
};

TEST_F(HudPrefabTest, LoadsHiddenThenShowsCoinsLevelAndSixRows) {
    StaticData::Init();
    StaticData::SetMoney(42.0f);
    ASSERT_TRUE(world.engine().prefs().SetInt(GameKeys::FAKE_CURRENT_LEVEL, 3));
    auto prefab = world.engine().prefabs().Load("Hud");
    ASSERT_TRUE(prefab) << prefab.error();
    world.engine().Instantiate(**prefab);
    world.Step();

    GuiManager* gui = GuiManager::Instance();
    ASSERT_NE(gui, nullptr);
    auto* hud = static_cast<GameplayScreen*>(gui->GetScreen<GameplayScreen>());
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->object().activeSelf());  // hidden at load, under the main menu
    EXPECT_EQ(DrawnTexts(),
              (std::vector<std::string>{"PROPSTORM", "3 Level", "Coins", "42", "Play", "Settings"}));

    std::vector<Character*> fighters;
    for (int i = 0; i < 6; ++i) {
        SceneObject& o = world.Create("Fighter" + std::to_string(i));
        o.SetActive(false);
        fighters.push_back(&o.AddComponent<Character>());
    }
    gui->ShowScreen<GameplayScreen>();  // as the play button does
    gui->HideScreen<MainMenuScreen>();
    world.Step();  // onBegin of the screen and its labels
    hud->SetScoreboard(fighters);
    world.StepSeconds(0.6);

    EXPECT_EQ(hud->_money->text, "42");
    EXPECT_EQ(hud->_level->text, "3 Level");
    EXPECT_EQ(hud->_tornadoAlert->text, "Tornado ready! Release the stick!");
    EXPECT_FLOAT_EQ(hud->_tornadoAlert->color.a, 0.0f);
    EXPECT_FALSE(hud->_startCountdown->object().activeSelf());
    const auto texts = DrawnTexts();
    EXPECT_TRUE(Has(texts, "42"));
    EXPECT_TRUE(Has(texts, "3 Level"));
    EXPECT_FALSE(Has(texts, "Tornado ready! Release the stick!"));  // transparent until charged
    for (const char* name : {"You", "Red", "Blue", "Green", "Gold", "Pink"})
        EXPECT_TRUE(Has(texts, name)) << name;
    for (int rank = 1; rank <= 6; ++rank) EXPECT_TRUE(Has(texts, std::to_string(rank))) << rank;
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "0"), 6);  // six scores

    StaticData::AddMoney(1.0f);
    EXPECT_TRUE(Has(DrawnTexts(), "43"));
}

// Every row's name comes from the text resource, not only the player's.
TEST_F(HudPrefabTest, FighterNamesAreInThePlayersLanguage) {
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
    for (const Ref<ScoreboardItem>& row : hud->_scoreboardItems) names.push_back(row->_name->text);
    EXPECT_EQ(names, (std::vector<std::string>{"Ты", "Красный", "Синий", "Зелёный", "Золотой",
                                               "Розовый"}));
}

// The menu and the popups sit in the prefab with their groups and widgets, the menu shown and
// the popups hidden; every button is the topmost target at its centre, also with the joystick's
// touch zone placed as the game scenes place it (over the gameplay screen, under the menu and
// the popups); the toast strip never catches input and fits its text in the frame it is shown.
TEST_F(HudPrefabTest, MenuPopupsAndToastAreWiredAndReachable) {
    auto hudPrefab = world.engine().prefabs().Load("Hud");
    auto stickPrefab = world.engine().prefabs().Load("Joystick");
    ASSERT_TRUE(hudPrefab) << hudPrefab.error();
    ASSERT_TRUE(stickPrefab) << stickPrefab.error();
    SceneObject& hud = world.engine().Instantiate(**hudPrefab);
    world.engine().Instantiate(**stickPrefab, {.parent = &hud}).SetSiblingIndex(1);
    world.Step();
    GuiManager* gui = GuiManager::Instance();
    ASSERT_NE(gui, nullptr);
    auto* menu = static_cast<MainMenuScreen*>(gui->GetScreen<MainMenuScreen>());
    auto* win = static_cast<WinPopup*>(gui->GetScreen<WinPopup>());
    auto* lose = static_cast<LosePopup*>(gui->GetScreen<LosePopup>());
    ASSERT_TRUE(menu && win && lose);
    ASSERT_TRUE(menu->_level && menu->_money && menu->_playButton && win->_next && lose->_restart);
    for (GuiScreen* screen : {static_cast<GuiScreen*>(menu), static_cast<GuiScreen*>(win),
                              static_cast<GuiScreen*>(lose)}) {
        ASSERT_TRUE(screen->_canvasGroup);
        EXPECT_EQ(&screen->_canvasGroup->object(), &screen->object());
        const bool shown = screen == menu;
        EXPECT_EQ(screen->object().activeSelf(), shown) << screen->object().name();
        EXPECT_FLOAT_EQ(screen->_canvasGroup->alpha, shown ? 1.0f : 0.0f);
        EXPECT_EQ(screen->_canvasGroup->catchesInput, shown);
    }
    EXPECT_EQ(menu->_playButton->GetComponent<Label>(), nullptr);

    auto& events = *world.engine().GetSystem<UiEventSystem>();
    auto hitsAtCentre = [&](const Button& button) {
        const UiRect r = button.GetComponent<RectTransform>()->pixelRect();
        return events.Raycast({r.x + r.width * 0.5f, r.y + r.height * 0.5f}) == &button.object();
    };
    const struct {
        GuiScreen* screen;
        Button* button;
        const char* label;
    } buttons[] = {{menu, menu->_playButton.get(), "Play"},
                   {win, win->_next.get(), "Next level"},
                   {lose, lose->_restart.get(), "Try again"}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.label);
        b.screen->Show();
        world.StepSeconds(0.6);
        EXPECT_TRUE(Has(DrawnTexts(), b.label));
        for (const auto& [width, height] : {std::pair{540, 960}, {1280, 720}, {800, 480}}) {
            Device::SetScreen(width, height, 160);
            EXPECT_TRUE(hitsAtCentre(*b.button)) << width << "x" << height;
        }
        Device::SetScreen(540, 960, 160);
        b.screen->Hide();
        world.StepSeconds(0.6);
    }

    CustomToast* toast = ToastMessage::CustomToastInstance();
    ASSERT_NE(toast, nullptr);
    ASSERT_TRUE(toast->canvasGroup && toast->text);
    EXPECT_FLOAT_EQ(toast->canvasGroup->alpha, 0.0f);
    EXPECT_FALSE(toast->canvasGroup->catchesInput);
    const RectTransform& strip = *toast->text->object().parent()->GetComponent<RectTransform>();
    ToastMessage::ShowCustom("OK");
    const float oneLine = strip.rectSize().y;
    ToastMessage::ShowCustom(
        "Watch the video to the end to get your reward. Watch the video to the end to get it.");
    EXPECT_GT(strip.rectSize().y, oneLine * 1.5f) << "the strip grows with its text at once";
    world.StepSeconds(0.4);
    const auto drawn = DrawnTexts();
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const std::string& run) {
        return run.find("Watch the video") != std::string::npos;
    }));
}

// The smaller scoreboard still fits every fighter's name on one line in every language.
TEST_F(HudPrefabTest, EveryNameFitsItsScoreboardRowInEveryLanguage) {
    std::set<std::string> reds;
    for (const char* language : {"en", "ru", "zh", "ja", "de", "pt"}) {
        SCOPED_TRACE(language);
        test::TestWorld local;  // resets the device, so the language is set after it
        Device::SetScreen(540, 960, 160);
        Device::SetLanguageOverride(language);
        Ui::Install(local.engine());
        for (const char* file : {"Localization.xml", "prefabs/Hud.json"}) {
            std::filesystem::create_directories((local.assets().path() / file).parent_path());
            std::filesystem::copy_file(world.assets().path() / file, local.assets().path() / file,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        std::vector<Character*> fighters;
        GameplayScreen* hud = ShowScoreboard(local, 6, fighters);
        ASSERT_NE(hud, nullptr);
        for (const Ref<ScoreboardItem>& row : hud->_scoreboardItems) {
            const Label& name = *row->_name;
            ASSERT_FALSE(name.text.empty());
            const float width = Ui::Measurer().Measure(name.text, name.fontSize, name.bold).x;
            EXPECT_LE(width, name.GetComponent<RectTransform>()->canvasRect().width) << name.text;
        }
        reds.insert(hud->_scoreboardItems[1]->_name->text);
    }
    EXPECT_EQ(reds.size(), 6u) << "each language names the fighters its own way";
}

// The lose popup names a fighter as the scoreboard does, in its row's colour; the player's row
// is not involved for a fighter.
TEST_F(HudPrefabTest, TheLoseCauseNamesTheFighterInItsScoreboardColour) {
    std::vector<Character*> fighters;
    ASSERT_NE(ShowScoreboard(world, 3, fighters), nullptr);
    EXPECT_EQ(LosePopup::CauseText({DeathCause::Kind::Hammer, fighters[1]}, nullptr),
              "<color=#f24d4d>Red</color>'s hammer hit you");
    EXPECT_EQ(LosePopup::CauseText({}, fighters[2]), "<color=#598cff>Blue</color> scored more than you");
    EXPECT_EQ(LosePopup::CauseText({}, nullptr), "");
}

// A picked-up coin flies from its point on screen to the purse, lands there in COIN_FLIGHT game
// seconds and the purse bounces back to its size.
TEST_F(HudPrefabTest, APickedUpCoinFliesToThePurse) {
    world.Create("Camera").AddComponent<Camera>();  // at the origin, looking along +z
    auto prefab = world.engine().prefabs().Load("Hud");
    ASSERT_TRUE(prefab) << prefab.error();
    world.engine().Instantiate(**prefab);
    world.Step();
    GuiManager* gui = GuiManager::Instance();
    auto* hud = static_cast<GameplayScreen*>(gui->GetScreen<GameplayScreen>());
    gui->ShowScreen<GameplayScreen>();
    world.StepSeconds(0.6);

    hud->FlyCoin({0, 0, 5});
    SceneObject* coin = nullptr;
    for (SceneObject* child : hud->object().children())
        if (child->name() == "FlyingCoin" && child->activeSelf()) coin = child;
    ASSERT_NE(coin, nullptr);
    const UiRect start = coin->GetComponent<RectTransform>()->pixelRect();
    EXPECT_NEAR(start.x + start.width * 0.5f, 270.0f, 1.0f);  // the middle of the 540x960 window
    EXPECT_NEAR(start.y + start.height * 0.5f, 480.0f, 1.0f);
    EXPECT_FALSE(hud->_flyingCoin->object().activeSelf()) << "the template stays put";

    world.StepSeconds(GameplayScreen::COIN_FLIGHT - 0.1f);
    EXPECT_TRUE(coin->activeSelf());
    world.StepSeconds(0.15);
    EXPECT_FALSE(coin->activeSelf());
    EXPECT_GT(hud->_purse->object().localScale().x, 1.0f);
    world.StepSeconds(GameplayScreen::PURSE_BOUNCE);
    EXPECT_FLOAT_EQ(hud->_purse->object().localScale().x, 1.0f);
}

// The stick stays at the bottom of the screen whatever the window's shape: its touch zone spans
// the width from the bottom edge to a third of the height and more, and its base rests inside
// the zone, fully on screen (tests/screens/HudLayoutTest.cpp keeps it off the banner).
TEST_F(HudPrefabTest, JoystickKeepsToTheBottomInEveryWindowShape) {
    auto hudPrefab = world.engine().prefabs().Load("Hud");
    auto stickPrefab = world.engine().prefabs().Load("Joystick");
    ASSERT_TRUE(hudPrefab) << hudPrefab.error();
    ASSERT_TRUE(stickPrefab) << stickPrefab.error();
    SceneObject& hud = world.engine().Instantiate(**hudPrefab);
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
        Device::SetScreen(w.width, w.height, 160);
        const float height = static_cast<float>(w.height);
        const UiRect z = zone->pixelRect(), b = base->pixelRect();  // top-left origin, y down
        EXPECT_LE(z.y, height * 2.0f / 3.0f) << "the touch zone reaches up to a third at least";
        EXPECT_GE(z.y, height * 0.4f) << "the touch zone covers the middle of the screen";
        EXPECT_NEAR(z.y + z.height, height, 1.0f);
        EXPECT_NEAR(z.width, static_cast<float>(w.width), 1.0f);
        EXPECT_NEAR(b.x + b.width * 0.5f, w.width * 0.5f, 1.0f);
        EXPECT_GE(b.y, z.y) << "the base rests inside the touch zone";
        EXPECT_LE(b.y + b.height, height) << "the base is cut off by the bottom edge";
    }
}

}  // namespace
}  // namespace ps
