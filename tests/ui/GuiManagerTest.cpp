/*
 * Tests how a manager looks up screens by C++ type in an ordered list, how show and hide act on
 * the screen found, and how FindHud reaches a HUD through its interface. The tests build screens
 * with MakeScreen, pass their pointers to Manager in a chosen order and then ask by type. List
 * order settles which of several matches is returned, while null entries and destroyed screens are
 * passed over. Fades and destruction finish only as the world is stepped.
 */
#include "ui/GuiManager.h"

#include "ScreenTestSupport.h"
#include "ui/IHud.h"

namespace ps {
namespace {

// WinScreen is also a PopupScreen, so a lookup by base type can match it; MenuScreen is a sibling
// that a PopupScreen lookup has to miss.
class PopupScreen : public GuiScreen {};
class WinScreen : public PopupScreen {};
class MenuScreen : public GuiScreen {};
class HudScreen : public GuiScreen, public IHud {
public:
    void ShowTornadoAlert() override {}
    void HideTornadoAlert() override {}
    void FlyCoin(const Vec3&) override {}
};

class GuiManagerTest : public test::ScreenTest {
protected:
    // Adds a new manager on every call and fills its list directly, keeping the given order and
    // the nulls.
    GuiManager& Manager(std::vector<GuiScreen*> screens) {
        GuiManager& manager = world.Add<GuiManager>("Gui");
        manager._guiScreens.assign(screens.begin(), screens.end());
        return manager;
    }
};

TEST_F(GuiManagerTest, FirstMatchWinsAndEmptyEntriesAreSkipped) {
    auto& menu = MakeScreen<MenuScreen>("Menu", false);
    auto& first = MakeScreen<WinScreen>("WinA", false);
    auto& second = MakeScreen<WinScreen>("WinB", false);
    GuiManager& manager = Manager({nullptr, &menu, nullptr, &first, &second});

    EXPECT_EQ(manager.GetScreen<WinScreen>(), &first);
    EXPECT_EQ(manager.GetScreen<MenuScreen>(), &menu);
    // A base type finds the first screen derived from it.
    EXPECT_EQ(manager.GetScreen<PopupScreen>(), &first);
    // The menu is the first non-null entry, and it too is a GuiScreen.
    EXPECT_EQ(manager.GetScreen<GuiScreen>(), &menu);

    manager.ShowScreen<WinScreen>();
    EXPECT_TRUE(first.object().activeSelf());
    EXPECT_FALSE(second.object().activeSelf());
    // Longer than the half-second fade, so alpha has reached its end value.
    world.StepSeconds(0.6);
    EXPECT_FLOAT_EQ(first._canvasGroup->alpha, 1.0f);
    EXPECT_FLOAT_EQ(second._canvasGroup->alpha, 0.0f);

    // The second screen is made visible by hand so that a hide reaching beyond the first match
    // would show up below.
    second.object().SetActive(true);
    second._canvasGroup->alpha = 1.0f;
    manager.HideScreen<PopupScreen>();
    world.StepSeconds(0.6);
    EXPECT_FALSE(first.object().activeSelf());
    EXPECT_TRUE(second.object().activeSelf());
}

TEST_F(GuiManagerTest, AbsentTypesAreIgnoredAndInstanceFollowsTheManager) {
    EXPECT_EQ(GuiManager::Instance(), nullptr);
    auto& menu = MakeScreen<MenuScreen>("Menu", true);
    GuiManager& manager = Manager({nullptr, &menu});
    EXPECT_EQ(GuiManager::Instance(), &manager);

    EXPECT_EQ(manager.GetScreen<PopupScreen>(), nullptr);
    // The only listed screen is neither type, so both calls find nothing and start no tween.
    manager.ShowScreen<PopupScreen>();
    manager.HideScreen<WinScreen>();
    world.StepSeconds(0.6);
    EXPECT_TRUE(menu.object().activeSelf());
    EXPECT_EQ(world.engine().tweens().Count(), 0u);

    world.engine().Destroy(manager.object());
    world.Step();
    EXPECT_EQ(GuiManager::Instance(), nullptr);
}

TEST_F(GuiManagerTest, AFreedScreenIsNoLongerFound) {
    auto& menu = MakeScreen<MenuScreen>("Menu", true);
    auto& win = MakeScreen<WinScreen>("Win", false);
    GuiManager& manager = Manager({&menu, &win});
    world.engine().Destroy(menu.object());
    EXPECT_EQ(manager.GetScreen<MenuScreen>(), nullptr);  // marked for destruction
    world.Step();
    EXPECT_EQ(manager.GetScreen<MenuScreen>(), nullptr);  // freed
    EXPECT_EQ(manager.GetScreen<GuiScreen>(), &win);
}

// The player and the round controller find the HUD by its interface: the first listed screen
// that carries one, none without a manager or once that screen is destroyed.
TEST_F(GuiManagerTest, FindHudIsTheFirstListedScreenWithTheInterface) {
    auto& menu = MakeScreen<MenuScreen>("Menu", true);
    auto& hud = MakeScreen<HudScreen>("Hud", false);
    auto& later = MakeScreen<HudScreen>("Later", false);
    EXPECT_EQ(FindHud(), nullptr);
    Manager({nullptr, &menu, &hud, &later});
    // The menu is listed earlier but has no IHud, and the HUD is found although its object is
    // inactive.
    EXPECT_EQ(FindHud(), static_cast<IHud*>(&hud));

    world.engine().Destroy(hud.object());
    EXPECT_EQ(FindHud(), static_cast<IHud*>(&later));
    world.Step();
    EXPECT_EQ(FindHud(), static_cast<IHud*>(&later));
}

}  // namespace
}  // namespace ps
