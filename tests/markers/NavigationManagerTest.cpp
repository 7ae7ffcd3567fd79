/*
 * Tests how the game points at markers that are off the screen: the visibility check, the
 * placement of the arrow, and the manager that lights at most one marker. The first two are called
 * directly with screen points. The manager tests build a small world with a camera and a player,
 * list markers through AddTarget, and read the enabled flags after Step, when the choice is made
 * anew. The manager's list keeps its order between frames, and that order decides ties.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "markers/NavigationManager.h"
#include "markers/RegisterMarkerTypes.h"
#include "platform/core/Device.h"
#include "platform/core/StaticState.h"
#include "platform/render/Camera.h"
#include "platform/render/OffscreenIndicator.h"
#include "platform/render/RenderTypes.h"
#include "support/TestWorld.h"

using namespace ps;

namespace {

TEST(ScreenPointVisibility, StrictInsideTheScreenAndInFront) {
    constexpr float W = 540, H = 960;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vec3 p;
        bool visible;
    };
    // The bounds are exclusive: x = 0 and x = 540 fail while 0.01 and 539.9 pass, and a depth of 0
    // fails like a negative one. NaN in x or in the depth has to give false as well.
    for (const Case& c :
         {Case{{270, 480, 5}, true}, Case{{0.01f, 0.01f, 0.01f}, true},
          Case{{539.9f, 959.9f, 1}, true}, Case{{0, 480, 5}, false}, Case{{540, 480, 5}, false},
          Case{{270, 0, 5}, false}, Case{{270, 960, 5}, false}, Case{{270, 480, 0}, false},
          Case{{270, 480, -3}, false}, Case{{nan, 480, 5}, false}, Case{{270, 480, nan}, false}}) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << "," << c.p.z);
        EXPECT_EQ(IsScreenPointVisible(c.p, W, H), c.visible);
    }
}

TEST(IndicatorPlacement, ArrowSitsOnTheInsetEdgeTowardThePoint) {
    constexpr float W = 540, H = 960, M = 40;
    // The tip lies on the line from the centre (270, 480) toward the point. Here the line runs
    // level, so it meets the inset edge at x = 540 - 40 = 500.
    IndicatorPlacement right = PlaceIndicator({2000, 480, 5}, W, H, M);
    EXPECT_NEAR(right.tip.x, W - M, 1e-3f);
    EXPECT_NEAR(right.tip.y, 480, 1e-3f);
    EXPECT_NEAR(right.direction.x, 1, 1e-5f);
    // A negative depth does not mirror the direction: y = -5000 still points up, with the tip at y
    // = 40.
    IndicatorPlacement up = PlaceIndicator({270, -5000, -2}, W, H, M);  // behind, above
    EXPECT_NEAR(up.tip.y, M, 1e-3f);
    EXPECT_NEAR(up.direction.y, -1, 1e-5f);
    // From the centre the inset side is 270 - 40 = 230 away and the inset bottom 480 - 40 = 440.
    // On this diagonal the side is reached first, which gives the tip (500, 710).
    IndicatorPlacement corner =
        PlaceIndicator({270 + 1000, 480 + 1000, 5}, W, H, M);  // hits the side
    EXPECT_NEAR(corner.tip.x, W - M, 1e-3f);
    EXPECT_NEAR(corner.tip.y, 480 + (270 - M), 1e-3f);
    IndicatorPlacement straight = PlaceIndicator({270, 480, -4}, W, H, M);  // right behind: down
    EXPECT_NEAR(straight.tip.y, H - M, 1e-3f);
    EXPECT_NEAR(straight.direction.y, 1, 1e-5f);
    // 270 - 10000 is negative and would throw the tip across to the other side, so the inset stops
    // at the centre.
    IndicatorPlacement huge =
        PlaceIndicator({2000, 480, 5}, W, H, 10000);  // margin past the centre
    EXPECT_NEAR(huge.tip.x, W / 2, 1e-3f);
}

// Camera at the origin looking along +Z on a 540x960 screen. Markers at z = 10 are on screen
// near x = 0 and off it beyond |x| of about 3.3; behind the camera for z < 0.
class NavigationTest : public testing::Test {
protected:
    NavigationTest() {
        RegisterRenderTypes();
        RegisterMarkerTypes();
        Device::SetScreen(540, 960, 160);
        SceneObject& cam = world.Create("Camera");
        cam.SetTag("MainCamera");
        cam.AddComponent<Camera>();
        player = &world.Create("Player");
        manager = &world.Add<NavigationManager>("Navigation");
        manager->_player = player;
    }
    // The marker starts disabled, so one found lit later was lit by the manager. The scene object
    // owns the marker; the reference is good until a test destroys either of them.
    OffscreenIndicator& Marker(const char* name, Vec3 at) {
        SceneObject& o = world.Create(name);
        o.SetPosition(at);
        auto& marker = o.AddComponent<OffscreenIndicator>();
        marker.SetEnabled(false);  // as a prop does when it adds its marker
        manager->AddTarget(&marker);
        return marker;
    }
    // Counts listed markers only. A removed marker does not show up here, so tests check its own
    // flag.
    int Lit() const {
        int n = 0;
        for (const auto& m : manager->_targets) n += m->enabled() ? 1 : 0;
        return n;
    }

    test::TestWorld world;
    SceneObject* player = nullptr;
    NavigationManager* manager = nullptr;
};

TEST_F(NavigationTest, InstanceIsSetAtCreateAndResetForTests) {
    EXPECT_EQ(NavigationManager::Instance(), manager);
    StaticState::ResetAll();
    EXPECT_EQ(NavigationManager::Instance(), nullptr);
}

TEST_F(NavigationTest, OneOnScreenLightsNothing) {
    OffscreenIndicator& far = Marker("Far", {-40, 0, 10});
    // The player stands at the origin, so Left and Right tie at about 22.4 and Far is at about 41.
    // Even with a tie one marker is lit, not two.
    Marker("Left", {-20, 0, 10});
    Marker("Right", {20, 0, 10});
    world.Step();
    EXPECT_TRUE(far.enabled() == false && Lit() == 1);  // all off screen: one lit
    OffscreenIndicator& seen = Marker("Seen", {0, 0, 10});
    world.Step();
    EXPECT_EQ(Lit(), 0);
    EXPECT_FALSE(seen.enabled());
}

TEST_F(NavigationTest, NearestIsLitAndSwitchesInTheSameFrame) {
    OffscreenIndicator& left = Marker("Left", {-20, 0, 10});
    OffscreenIndicator& right = Marker("Right", {30, 0, 10});
    OffscreenIndicator& behind = Marker("Behind", {0, 0, -10});  // centre of the screen, but behind
    // Distances from here: Left 5, Behind 25, Right 45. From x = 25 they are Right 5, Behind about
    // 32, Left 45, and one Step must both light the new marker and put out the old one.
    player->SetPosition({-15, 0, 10});
    world.Step();
    EXPECT_TRUE(left.enabled());
    EXPECT_EQ(Lit(), 1);
    player->SetPosition({25, 0, 10});
    world.Step();
    EXPECT_TRUE(right.enabled());
    EXPECT_FALSE(left.enabled());
    player->SetPosition({0, 0, -8});
    world.Step();
    EXPECT_TRUE(behind.enabled());  // behind the camera counts as not visible
    // The nearest marker is moved to the front of the list, so the order of adding does not last
    // once distances differ.
    EXPECT_EQ(manager->_targets.front(), &behind);
    EXPECT_EQ(Lit(), 1);
}

TEST_F(NavigationTest, TiesKeepListOrder) {
    OffscreenIndicator& a = Marker("A", {-20, 0, 10});
    OffscreenIndicator& b = Marker("B", {20, 0, 10});
    world.Step();
    EXPECT_TRUE(a.enabled());
    EXPECT_FALSE(b.enabled());
    manager->RemoveTarget(&a);  // re-add: now b is first in the list
    manager->AddTarget(&a);
    world.Step();
    EXPECT_TRUE(b.enabled());
    EXPECT_FALSE(a.enabled());
}

TEST_F(NavigationTest, AddingTwiceKeepsOneAndRemovingTheLastLightsNothing) {
    OffscreenIndicator& only = Marker("Only", {20, 0, 10});
    manager->AddTarget(&only);
    EXPECT_EQ(manager->_targets.size(), 1u);
    world.Step();
    EXPECT_TRUE(only.enabled());
    manager->RemoveTarget(&only);
    // Removal puts the marker out at once, without waiting for a Step; later frames no longer
    // reach it.
    EXPECT_FALSE(only.enabled());
    EXPECT_TRUE(manager->_targets.empty());
    world.Step(3);
    EXPECT_FALSE(only.enabled());

    OffscreenIndicator& stray = world.Create("Stray").AddComponent<OffscreenIndicator>();
    manager->RemoveTarget(&stray);  // not listed: only disabled
    EXPECT_FALSE(stray.enabled());

    OffscreenIndicator& gone = Marker("Gone", {20, 0, 10});
    world.engine().Destroy(gone.object());  // freed without RemoveTarget: dropped, not dangled
    world.Step(2);
    EXPECT_TRUE(manager->_targets.empty());

    // The marker component alone destroyed (its object stays), and the player freed.
    OffscreenIndicator& lone = Marker("Lone", {20, 0, 10});
    Marker("Far", {-30, 0, 10});
    world.engine().Destroy(lone);
    world.engine().Destroy(*player);
    // Far is the one entry left. _player was assigned from a raw pointer yet reads as empty once
    // the player is freed, so it follows the object's lifetime, and the manager has to get through
    // these frames without a player.
    world.Step(2);
    EXPECT_EQ(manager->_targets.size(), 1u);
    EXPECT_FALSE(manager->_player);
}

}  // namespace
