/*
 * Runs three UI tweens with game time first paused and then running, to show which clock moves
 * them, and then clears what is left by target and by destroying the component.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/tween/TweenService.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiTweens.h"

using namespace ps;

namespace {

class UiTweensTest : public test::UiTest {};

TEST_F(UiTweensTest, FadesAndFillsRunInGameOrRealTimeAndStopByTarget) {
    Canvas& canvas = MakeCanvas("Canvas");
    auto& panel = MakeRect("Panel", canvas.object(), {}).object();
    auto& group = panel.AddComponent<UiGroup>();
    auto& label = panel.AddComponent<Label>();
    auto& image = panel.AddComponent<Image>();
    group.alpha = 0;
    image.fillAmount = 1;
    auto& tweens = world.engine().tweens();
    world.engine().time().SetTimeScale(0);  // paused: only the real-time fade moves

    FadeGroup(tweens, group, 1, 0.5f, /*realTime=*/true);
    FadeLabel(tweens, label, 0, 0.5f);
    TweenFill(tweens, image, 0, 0.5f, true);
    world.StepSeconds(0.6);
    EXPECT_FLOAT_EQ(group.alpha, 1);
    EXPECT_FLOAT_EQ(label.color.a, 1);
    EXPECT_FLOAT_EQ(image.fillAmount, 0);

    // The label fade made no progress while paused, so 0.25 s of its 0.5 s brings alpha to about
    // the middle.
    world.engine().time().SetTimeScale(1);
    world.StepSeconds(0.25);
    EXPECT_GT(label.color.a, 0.2f);
    EXPECT_LT(label.color.a, 0.8f);
    // The count is 1 because both real-time tweens have already finished.
    EXPECT_EQ(tweens.KillTarget(&label), 1u);
    TweenLabelColor(tweens, label, {1, 0, 0, 1}, 0.2f);
    world.engine().Destroy(label);  // a tween never outlives its component
    world.Step();
    EXPECT_EQ(tweens.Count(), 0u);
}

}  // namespace
