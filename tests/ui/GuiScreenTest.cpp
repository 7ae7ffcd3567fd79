#include "ui/GuiScreen.h"

#include "ScreenTestSupport.h"
#include "platform/ui/Button.h"
#include "screens/GameplayScreen.h"
#include "ui/ClickController.h"

namespace ps {
namespace {

class GuiScreenTest : public test::ScreenTest {};

TEST_F(GuiScreenTest, FadesRunInRealTimeWhileTheGameIsPaused) {
    GuiScreen& screen = MakeScreen("Popup", /*shown=*/false);
    screen._appearSound = "appear";
    UiGroup& group = *screen._canvasGroup;
    world.engine().time().SetTimeScale(0);

    screen.Show();  // Hidden -> Fading in
    EXPECT_TRUE(screen.object().activeSelf());
    EXPECT_FALSE(group.catchesInput);
    world.StepSeconds(0.25);
    EXPECT_GT(group.alpha, 0.2f);
    EXPECT_LT(group.alpha, 0.8f);
    EXPECT_FALSE(group.catchesInput);
    EXPECT_TRUE(UiSounds().empty());
    world.StepSeconds(0.3);  // 0.5 real seconds in all: Shown
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
    EXPECT_TRUE(group.catchesInput);
    EXPECT_EQ(UiSounds(), std::vector<std::string>{"appear"});

    screen.Hide();  // Fading out keeps the object and the input flag
    world.StepSeconds(0.25);
    EXPECT_TRUE(screen.object().activeSelf());
    EXPECT_TRUE(group.catchesInput);
    EXPECT_LT(group.alpha, 0.8f);
    world.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(group.alpha, 0.0f);
    EXPECT_FALSE(screen.object().activeSelf());
    EXPECT_FALSE(group.catchesInput);
    EXPECT_EQ(world.engine().time().time(), 0.0);  // no game time passed at all
}

TEST_F(GuiScreenTest, ShowingAShownScreenEndsWithOnShowAgainAndFadesDoNotCancelEachOther) {
    GuiScreen& screen = MakeScreen("Menu", /*shown=*/true);
    screen._appearSound = "appear";
    screen._animDuration = 0.2f;
    screen.Show();
    world.StepSeconds(0.25);
    EXPECT_EQ(UiSounds().size(), 1u);  // the appear sound plays again
    EXPECT_TRUE(screen._canvasGroup->catchesInput);

    // Show then Hide at once: both fades run out; the hide completes last and wins.
    screen.Show();
    world.Step();
    screen.Hide();
    world.StepSeconds(0.3);
    EXPECT_EQ(UiSounds().size(), 2u);
    EXPECT_FALSE(screen.object().activeSelf());
    EXPECT_FLOAT_EQ(screen._canvasGroup->alpha, 0.0f);
}

TEST_F(GuiScreenTest, ADestroyedScreenNeverHearsItsFade) {
    GuiScreen& screen = MakeScreen("Popup", /*shown=*/false);
    screen._appearSound = "appear";
    screen.Show();
    world.engine().Destroy(screen);
    world.StepSeconds(0.6);
    EXPECT_TRUE(UiSounds().empty());
}

TEST_F(GuiScreenTest, ClickSoundsReachButtonsPresentAtCreateIncludingInactiveOnes) {
    SceneObject& root = world.Create("Menu");
    root.SetActive(false);
    ClickController& clicks = root.AddComponent<ClickController>();
    clicks._clickSound = "click";
    Button& play = world.Create("Play", &root).AddComponent<Button>();
    int playHandled = 0;
    play.onClick.Subscribe([&] { ++playHandled; });
    SceneObject& settings = world.Create("Settings", &root);
    settings.SetActive(false);
    Button& hidden = world.Create("Sound", &settings).AddComponent<Button>();
    root.SetActive(true);  // onCreate: the buttons are collected
    Button& late = world.Create("Late", &root).AddComponent<Button>();

    ASSERT_EQ(clicks._buttons.size(), 2u);
    play.Click();
    EXPECT_EQ(playHandled, 1);  // the existing handler still runs
    EXPECT_EQ(UiSounds().size(), 1u);
    settings.SetActive(true);
    hidden.Click();
    EXPECT_EQ(UiSounds().size(), 2u);
    late.Click();
    EXPECT_EQ(UiSounds().size(), 2u);
    EXPECT_EQ(UiSounds(), (std::vector<std::string>{"click", "click"}));

    clicks._clickSound.clear();  // no clip: silence
    play.Click();
    EXPECT_EQ(UiSounds().size(), 2u);
    clicks._clickSound = "click";
    world.engine().Destroy(clicks);
    world.Step();
    play.Click();  // the controller is gone: its handler stays silent
    EXPECT_EQ(UiSounds().size(), 2u);
}

TEST_F(GuiScreenTest, FadesOfScreensThatNeverWokeDieWithTheirScene) {
    GuiScreen& popup = MakeScreen("Popup", /*shown=*/false);
    popup.Hide();  // a fade on a screen that never ran a hook
    GameplayScreen& hud = MakeScreen<GameplayScreen>("Hud", /*shown=*/false);
    SceneObject& alert = world.Create("Alert", &hud.object());
    alert.AddComponent<RectTransform>();
    hud._tornadoAlert = &alert.AddComponent<Label>();
    hud.ShowTornadoAlert();
    world.Step();
    world.LoadScene("Next", R"({"objects": []})");  // frees both screens with their widgets
    EXPECT_EQ(world.engine().tweens().Count(), 0u);
    world.StepSeconds(0.6);  // the sanitizer build catches a fade writing freed memory
    EXPECT_TRUE(UiSounds().empty());
}

}  // namespace
}  // namespace ps
