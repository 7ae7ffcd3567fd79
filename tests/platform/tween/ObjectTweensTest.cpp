/*
 * Checks tweens that move or scale scene objects, with the engine stepping them as part of its
 * frames. Game-time tweens follow the time scale and real-time ones do not, local tweens work in
 * the parent's space, and destroying an object ends the tweens aimed at it.
 */
#include <gtest/gtest.h>

#include "platform/scene/ObjectTweens.h"
#include "platform/tween/TweenService.h"
#include "support/TestWorld.h"

using namespace ps;

namespace {

TEST(ObjectTweens, GameTimeTweenFreezesAtTimeScaleZeroWhileARealTimeOneRuns) {
    test::TestWorld world;
    SceneObject& game = world.Create("Game");
    SceneObject& menu = world.Create("Menu");
    TweenPosition(game, {10, 0, 0}, 1.0f);
    TweenScale(menu, Vec3(3.0f), 1.0f).SetRealTime(true);
    world.StepSeconds(0.25);
    const Vec3 frozen = game.position();
    EXPECT_GT(frozen.x, 0.0f);
    world.engine().time().SetTimeScale(0.0f);
    // The menu tween reaches 1.25 s of real time and finishes, while the game tween stays at the
    // 0.25 s it had before the stop.
    world.StepSeconds(1.0);
    EXPECT_EQ(game.position(), frozen);
    EXPECT_EQ(menu.localScale(), Vec3(3.0f));
    world.engine().time().SetTimeScale(1.0f);
    world.StepSeconds(1.0);
    EXPECT_EQ(game.position(), Vec3(10, 0, 0));
}

TEST(ObjectTweens, LocalPositionMovesRelativeToTheParent) {
    test::TestWorld world;
    SceneObject& parent = world.Create("Parent");
    parent.SetPosition({100, 0, 0});
    SceneObject& child = world.Create("Child", &parent);
    TweenLocalPosition(child, {0, 2, 0}, 0.1f);
    // Stepping 0.2 s for a tween of 0.1 s lets it finish, so exact comparison holds. The parent's
    // 100 on x adds to the child's world position only.
    world.StepSeconds(0.2);
    EXPECT_EQ(child.localPosition(), Vec3(0, 2, 0));
    EXPECT_EQ(child.position(), Vec3(100, 2, 0));
}

TEST(ObjectTweens, ObjectFreedMidTweenKillsItsTweens) {
    test::TestWorld world;
    SceneObject& parent = world.Create("Parent");
    SceneObject& child = world.Create("Child", &parent);
    bool completed = false;
    TweenHandle own = TweenPosition(child, {5, 0, 0}, 1.0f);
    // A raw tween keyed to the object by hand is killed the same way.
    world.engine()
        .tweens()
        .TweenFloat([&] { return child.localScale().x; },
                    [&](float v) { child.SetLocalScale(Vec3(v)); }, 2.0f, 1.0f)
        .SetTarget(&child)
        .OnComplete([&] { completed = true; });
    world.StepSeconds(0.2);
    // Both tweens are aimed at the child and not at the destroyed parent, so the kill has to reach
    // down the hierarchy.
    world.engine().Destroy(parent);  // the child goes with it
    world.Step();
    EXPECT_FALSE(own.IsActive());
    EXPECT_EQ(world.engine().tweens().Count(), 0u);
    // Runs past the 1 s both tweens would have needed, so a surviving one would have called its
    // completion by now.
    world.StepSeconds(1.0);  // the sanitizer build catches a setter writing freed memory
    EXPECT_FALSE(completed);
}

}  // namespace
