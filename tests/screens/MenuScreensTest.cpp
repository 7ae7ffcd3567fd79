// The main menu and the two popups in the shipped HUD prefab, driven by a real round controller
// in a "Game" scene of their own.
#include <filesystem>
#include <string>

#include "persistence/GameKeys.h"
#include "persistence/StaticData.h"
#include "platform/input/PointerEvent.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiEventSystem.h"
#include "round/GameManager.h"
#include "screens/GameplayScreen.h"
#include "screens/LosePopup.h"
#include "screens/MainMenuScreen.h"
#include "screens/WinPopup.h"
#include "ui/GuiManager.h"
#include "ui/ScreenTestSupport.h"

namespace ps {
namespace {

constexpr const char* kGameScene = R"({"objects": [
  {"prefab": "Hud"},
  {"name": "Round", "components": [{"type": "GameManager"}]}]})";

class MenuScreensTest : public test::ScreenTest {
protected:
    MenuScreensTest() {
        const std::filesystem::path shipped = PROPSTORM_ASSET_DIR;
        for (const char* file : {"Localization.xml", "prefabs/Hud.json"}) {
            std::filesystem::create_directories((world.assets().path() / file).parent_path());
            std::filesystem::copy_file(shipped / file, world.assets().path() / file,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        // A bare loading scene: the popups' buttons go through it.
        world.assets().Write("scenes/Loading.json", R"({"objects": [{"name": "Loading",
            "components": [{"type": "Loading", "_loadTime": 0, "_firstLoadTime": 0}]}]})");
    }
    // After a popup's button: steps through the loading scene until a new game scene is up.
    void ThroughLoading() {
        Ref<GameManager> old(GameManager::Instance());
        for (int frame = 0; frame < 600; ++frame) {
            world.Step();
            if (!old && GameManager::Instance() && world.engine().activeScene().name() == "Game") return;
        }
        FAIL() << "no new game scene after the loading scene";
    }
    // Loads "Game" with the shown level `fakeLevel` (2 or more: the menu waits for play).
    void LoadGame(int fakeLevel, int currentLevel = 0) {
        ASSERT_TRUE(world.engine().prefs().SetInt(GameKeys::FAKE_CURRENT_LEVEL, fakeLevel));
        ASSERT_TRUE(world.engine().prefs().SetInt(GameKeys::CURRENT_LEVEL, currentLevel));
        StaticData::Init();
        world.LoadScene("Game", kGameScene);
        world.Step();
    }
    template <typename T>
    T& Screen() {
        GuiScreen* screen = GuiManager::Instance()->GetScreen<T>();
        EXPECT_NE(screen, nullptr);
        return *static_cast<T*>(screen);
    }
    // A mouse click in the middle of the button, through the event system.
    void Tap(const Button& button) {
        const UiRect r = button.GetComponent<RectTransform>()->pixelRect();
        const Vec2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        auto& events = *world.engine().GetSystem<UiEventSystem>();
        events.InjectPointer({PointerEvent::kMouseId, PointerEvent::Phase::Down, centre, nullptr});
        events.InjectPointer({PointerEvent::kMouseId, PointerEvent::Phase::Up, centre, nullptr});
        world.Step();
    }
};

// Records, when the menu's object goes inactive (its fade out is over), whether the HUD had
// already finished its fade in.
struct HideWitness : Component {
    Ref<GuiScreen> hud;
    bool hudShownFirst = false;
    bool seen = false;
    void onDisabled() override {
        seen = true;
        hudShownFirst = hud && hud->_canvasGroup->alpha == 1.0f && hud->_canvasGroup->catchesInput;
    }
};

TEST_F(MenuScreensTest, MenuShowsLevelAndCoinsAndFollowsMoney) {
    StaticData::SetMoney(41.0f);
    LoadGame(5);
    auto& menu = Screen<MainMenuScreen>();
    EXPECT_TRUE(menu.object().activeSelf());
    EXPECT_FALSE(Screen<GameplayScreen>().object().activeSelf());
    EXPECT_EQ(menu._level->text, "5 Level");
    EXPECT_EQ(menu._money->text, "41");

    StaticData::AddMoney(1.0f);
    EXPECT_EQ(menu._money->text, "42") << "at once, no frame needed";
}

// A first level (and every retry of it) starts at once: the menu is never drawn, not even
// fading out.
TEST_F(MenuScreensTest, AFirstLevelRoundNeverShowsTheMenu) {
    LoadGame(1);
    auto& menu = Screen<MainMenuScreen>();
    EXPECT_FALSE(menu.object().activeSelf());
    EXPECT_FLOAT_EQ(menu._canvasGroup->alpha, 0.0f);
    world.StepSeconds(0.6);
    EXPECT_FALSE(menu.object().activeSelf());
    EXPECT_TRUE(Screen<GameplayScreen>().object().activeSelf());
}

TEST_F(MenuScreensTest, PlayShowsTheHudBeforeHidingTheMenuThenCountsDown) {
    LoadGame(2);
    auto& menu = Screen<MainMenuScreen>();
    auto& hud = Screen<GameplayScreen>();
    auto& witness = menu.object().AddComponent<HideWitness>();
    witness.hud = &hud;
    world.StepSeconds(0.6);  // the menu is in and catching input

    Tap(*menu._playButton);
    const double pressed = world.engine().time().time();
    EXPECT_TRUE(hud.object().activeSelf());
    world.StepSeconds(0.55);  // both fades take 0.5 s
    EXPECT_TRUE(witness.seen);
    EXPECT_TRUE(witness.hudShownFirst);
    EXPECT_FALSE(menu.object().activeSelf());

    // The countdown: 2, 1, START!, then hidden, one game second apart from the press.
    GameManager* round = GameManager::Instance();
    ASSERT_NE(round, nullptr);
    const struct {
        double at;
        bool active;
        const char* text;
    } countdown[] = {{0.95, false, ""},
                     {1.05, true, "2"},
                     {2.05, true, "1"},
                     {3.05, true, "START!"},
                     {4.05, false, "START!"}};
    for (const auto& step : countdown) {
        world.StepSeconds(pressed + step.at - world.engine().time().time());
        SCOPED_TRACE(step.at);
        EXPECT_EQ(hud._startCountdown->object().activeSelf(), step.active);
        EXPECT_EQ(hud._startCountdown->text, step.text);
    }
    EXPECT_EQ(round->roundState(), GameManager::RoundState::Go);
}

// A lost round: the lose popup comes 2 game seconds later; a tap during its fade in does
// nothing; once it is in, the tap reloads the game on the same level.
TEST_F(MenuScreensTest, LosePopupCatchesInputOnlyOnceInThenReplaysTheSameLevel) {
    LoadGame(4, 3);
    world.StepSeconds(0.6);
    Tap(*Screen<MainMenuScreen>()._playButton);
    world.StepSeconds(4.1);
    ASSERT_EQ(GameManager::Instance()->roundState(), GameManager::RoundState::Go);
    GameManager::Instance()->End();  // no fighters: nobody leads, the round is lost
    world.StepSeconds(2.05);
    auto& lose = Screen<LosePopup>();
    ASSERT_TRUE(lose.object().activeSelf());
    EXPECT_FALSE(Screen<WinPopup>().object().activeSelf());

    world.StepSeconds(0.2);
    Tap(*lose._restart);
    EXPECT_FALSE(world.engine().IsLoadingScene()) << "tapped while fading in";

    world.StepSeconds(0.4);
    Tap(*lose._restart);
    EXPECT_TRUE(world.engine().IsLoadingScene());
    ThroughLoading();
    GameManager* next = GameManager::Instance();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(Screen<LosePopup>().object().activeSelf()) << "a fresh scene, popups hidden";
    EXPECT_EQ(next->FakeCurrentLevel(), 4);
    EXPECT_EQ(next->CurrentLevel(), 3);
    EXPECT_EQ(world.engine().prefs().GetInt(GameKeys::FAKE_CURRENT_LEVEL, 0), 4);
}

// The win popup's button loads the game again, which reads the level the win stored.
TEST_F(MenuScreensTest, WinPopupGoesOnToTheStoredNextLevel) {
    LoadGame(6, 4);  // as a won round leaves them: already advanced
    GuiManager::Instance()->ShowScreen<WinPopup>();
    world.StepSeconds(0.6);
    Tap(*Screen<WinPopup>()._next);
    ASSERT_TRUE(world.engine().IsLoadingScene());
    ThroughLoading();
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_EQ(GameManager::Instance()->FakeCurrentLevel(), 6);
    EXPECT_EQ(Screen<MainMenuScreen>()._level->text, "6 Level");
}

}  // namespace
}  // namespace ps
