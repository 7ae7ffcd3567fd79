#include "ui/ToastMessage.h"

#include "ScreenTestSupport.h"
#include "support/LogCapture.h"
#include "ui/CustomToast.h"

namespace ps {
namespace {

class ToastTest : public test::ScreenTest {
protected:
    // A toast strip as a scene has it: group and label on its own object, fully opaque in the
    // data (onBegin makes it transparent).
    CustomToast& MakeToast() {
        SceneObject& o = world.Create("Toast");
        o.AddComponent<RectTransform>();
        UiGroup& group = o.AddComponent<UiGroup>();
        CustomToast& toast = o.AddComponent<CustomToast>();
        toast.canvasGroup = &group;
        SceneObject& text = world.Create("Text", &o);
        text.AddComponent<RectTransform>();
        toast.text = &text.AddComponent<Label>();
        return toast;
    }
    float Alpha(const CustomToast& toast) { return toast.canvasGroup->alpha; }
    // Steps until `seconds` of real time have passed since `start`.
    void StepTo(double start, double seconds) {
        world.StepSeconds(start + seconds - world.engine().time().realTime());
    }
    double Now() { return world.engine().time().realTime(); }
};

// The toast's timeline in real time: 0.2 in, 0.8 shown, 0.2 out, also with the game paused.
TEST_F(ToastTest, FadesInStaysAndFadesOutInRealTimeWhileTheGameIsPaused) {
    CustomToast& toast = MakeToast();
    world.Step();
    EXPECT_FLOAT_EQ(Alpha(toast), 0.0f) << "idle until the first Show";

    world.engine().time().SetTimeScale(0.0f);
    toast.Show("Reward not earned");
    EXPECT_EQ(toast.text->text, "Reward not earned");
    const double start = Now();
    const struct {
        double at;
        float min, max;
    } timeline[] = {{0.1, 0.2f, 0.9f},  {0.25, 1.0f, 1.0f}, {0.6, 1.0f, 1.0f},
                    {0.98, 1.0f, 1.0f}, {1.1, 0.2f, 0.9f},  {1.25, 0.0f, 0.0f}};
    for (const auto& point : timeline) {
        StepTo(start, point.at);
        SCOPED_TRACE(point.at);
        EXPECT_GE(Alpha(toast), point.min);
        EXPECT_LE(Alpha(toast), point.max);
    }
    EXPECT_EQ(world.engine().tweens().Count(), 0u);
}

// A second Show 0.1 s into the first: opacity back to 0 at once, the first timeline gone (its
// fade out would start at 1.0 s), the second message runs its full 1.2 s.
TEST_F(ToastTest, SecondShowRestartsFromZeroForTheFullTime) {
    CustomToast& toast = MakeToast();
    world.Step();
    toast.Show("first");
    world.StepSeconds(0.1);
    ASSERT_GT(Alpha(toast), 0.0f);

    toast.Show("second");
    EXPECT_FLOAT_EQ(Alpha(toast), 0.0f);
    EXPECT_EQ(toast.text->text, "second");
    const double start = Now();
    StepTo(start, 0.95);  // 1.05 s after the first Show: its fade out would be under way
    EXPECT_FLOAT_EQ(Alpha(toast), 1.0f);
    StepTo(start, 1.1);
    EXPECT_GT(Alpha(toast), 0.0f);
    StepTo(start, 1.25);
    EXPECT_FLOAT_EQ(Alpha(toast), 0.0f);
    EXPECT_EQ(world.engine().tweens().Count(), 0u);
}

TEST_F(ToastTest, ShowCustomWithoutAStripDoesNothing) {
    test::LogCapture log;
    ToastMessage::ShowCustom("nobody sees this");
    world.Step();
    EXPECT_EQ(ToastMessage::CustomToastInstance(), nullptr);
    EXPECT_EQ(world.engine().tweens().Count(), 0u);
    EXPECT_EQ(log.Count("error"), 0u) << log.Text();
}

TEST_F(ToastTest, ShowCustomFindsTheScenesStrip) {
    CustomToast& toast = MakeToast();
    world.Step();
    ToastMessage::ShowCustom("Video not available");
    EXPECT_EQ(ToastMessage::CustomToastInstance(), &toast);
    EXPECT_EQ(toast.text->text, "Video not available");
    world.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(Alpha(toast), 1.0f);
}

TEST_F(ToastTest, InstanceFindsTheScenesServiceOrCreatesAutoToastMessage) {
    ToastMessage* created = ToastMessage::Instance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->object().name(), ToastMessage::AUTO_OBJECT_NAME);
    EXPECT_EQ(ToastMessage::Instance(), created) << "remembered, not created twice";

    // A freshly loaded scene with its own service: the old one is gone, the scene's is found.
    world.LoadScene("Next", R"({"objects": [{"name": "Toasts",
                                             "components": [{"type": "ToastMessage"}]}]})");
    ToastMessage* found = ToastMessage::Instance();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->object().name(), "Toasts");
}

// The desktop has no system toast: the message is logged and shown in the strip.
TEST_F(ToastTest, ShowNativeOnTheDesktopLogsAndUsesTheStrip) {
    CustomToast& toast = MakeToast();
    world.Step();
    test::LogCapture log;
    ToastMessage::ShowNative("Saved");
    EXPECT_EQ(ToastMessage::Instance()->toastString, "Saved");
    EXPECT_EQ(log.Count("info: Toast: Saved"), 1u) << log.Text();
    EXPECT_EQ(toast.text->text, "Saved");
}

}  // namespace
}  // namespace ps
