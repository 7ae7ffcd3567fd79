#include "persistence/Loading.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "persistence/SocialAnalytics.h"
#include "persistence/StartupTestSupport.h"
#include "platform/tween/TweenService.h"

using namespace ps;

namespace {

constexpr double kFrame = test::TestWorld::kFrame;

// A loading scene of the test's own: a bar, a label and the component with the given times.
std::string LoadingScene(double firstLoadTime, double loadTime) {
    return R"({"objects": [
      {"id": "fill", "name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
      {"id": "label", "name": "Label", "components": [{"type": "RectTransform"}, {"type": "Label"}]},
      {"name": "Loading", "components": [{"type": "Loading", "_firstLoadTime": )" +
           std::to_string(firstLoadTime) + R"(, "_loadTime": )" + std::to_string(loadTime) +
           R"(, "_loadProgressImage": "fill", "_loadText": "label"}]}]})";
}

// A target scene of `objects` empty objects (a background load builds 256 per frame).
std::string TargetScene(int objects) {
    std::string json = R"({"objects": [)";
    for (int i = 0; i < objects; ++i) json += (i ? "," : "") + std::string(R"({"name": "o"})");
    return json + "]}";
}

class LoadingTest : public test::StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        Install();
        RecordActivations();
    }
    // The bar's fill, or -1 once the loading scene is gone.
    float Fill() {
        const SceneObject* fill = engine().FindObject("Fill");
        return fill ? fill->GetComponent<Image>()->fillAmount : -1.0f;
    }
};

TEST_F(LoadingTest, FirstLoadWithAFastSceneSwitchesWhenTheBarIsFull) {
    WriteScene("Loading", LoadingScene(3.0, 0.5));
    WriteScene("Target", TargetScene(3));
    Loading::LoadScene("Target");
    EXPECT_EQ(Loading::SceneName(), "Target");
    const double shown = StepUntilActive("Loading", 1.0);
    ASSERT_GE(shown, 0.0);
    EXPECT_FALSE(Loading::FirstLoad());

    world.StepSeconds(1.5);  // the bar is linear: half full at half time
    EXPECT_NEAR(Fill(), 0.5f, 0.03f);
    ASSERT_NE(engine().FindFirst<Loading>(), nullptr);
    EXPECT_FALSE(engine().FindFirst<Loading>()->isCanLoad);

    const double active = StepUntilActive("Target", 3.0);
    ASSERT_GE(active, 0.0);
    EXPECT_GE(active - shown, 3.0 - 1e-6);
    EXPECT_LE(active - shown, 3.0 + 3 * kFrame);
}

TEST_F(LoadingTest, ASceneSlowerThanTheBarSwitchesAsSoonAsItIsBuilt) {
    // 40 frames of building after the one-second pause; the bar (0.2 s) is long full by then.
    WriteScene("Loading", LoadingScene(0.2, 0.2));
    WriteScene("Target", TargetScene(40 * 256));
    Loading::LoadScene("Target");
    const double shown = StepUntilActive("Loading", 1.0);
    const double active = StepUntilActive("Target", 5.0);
    ASSERT_GE(active, 0.0);
    const double built = 1.0 + 40 * kFrame;
    EXPECT_GE(active - shown, built);
    EXPECT_LE(active - shown, built + 4 * kFrame);
}

TEST_F(LoadingTest, TheLabelCountsZeroToThreeDotsOncePerGameSecond) {
    WriteScene("Loading", LoadingScene(30.0, 30.0));
    WriteScene("Target", TargetScene(1));
    Loading::LoadScene("Target");
    ASSERT_GE(StepUntilActive("Loading", 1.0), 0.0);
    engine().time().SetTimeScale(0.5f);  // game seconds: each step takes two real seconds
    const Label* label = engine().FindObject("Label")->GetComponent<Label>();
    std::vector<std::pair<std::string, double>> changes{{label->text, engine().time().time()}};
    while (changes.size() < 6) {
        world.Step();
        if (label->text != changes.back().first)
            changes.emplace_back(label->text, engine().time().time());
    }
    const std::vector<std::string> expected{"Loading",    "Loading.", "Loading..",
                                            "Loading...", "Loading",  "Loading."};
    for (std::size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].first, expected[i]);
        if (i) { EXPECT_NEAR(changes[i].second - changes[i - 1].second, 1.0, 1e-6); }
    }
}

TEST_F(LoadingTest, EveryLaterSceneChangeGoesThroughLoadingAndUsesTheShorterTime) {
    WriteScene("Loading", LoadingScene(3.0, 1.5));
    WriteScene("Target", TargetScene(2));
    Loading::LoadScene("Target");
    ASSERT_GE(StepUntilActive("Target", 5.0), 0.0);

    Loading::LoadScene("Target");  // from the target scene, as the round controller does
    world.Step();
    EXPECT_EQ(activations.back().scene, "Loading");
    const double shown = activations.back().time;
    const double active = StepUntilActive("Target", 5.0, 2);
    ASSERT_GE(active, 0.0);
    EXPECT_GE(active - shown, 1.5 - 1e-6);
    EXPECT_LE(active - shown, 1.5 + 3 * kFrame);
    std::vector<std::string> order;
    for (const auto& a : activations) order.push_back(a.scene);
    EXPECT_EQ(order, (std::vector<std::string>{"Loading", "Target", "Loading", "Target"}));
}

TEST_F(LoadingTest, WithoutASceneNameItLoadsGame) {
    WriteScene("Loading", LoadingScene(0.1, 0.1));
    WriteScene("Game", TargetScene(1));
    engine().LoadScene("Loading");
    EXPECT_GE(StepUntilActive("Game", 3.0), 0.0);
}

TEST_F(LoadingTest, LeavingTheLoadingSceneKillsEveryTweenUncompleted) {
    WriteScene("Loading", LoadingScene(0.1, 0.1));
    WriteScene("Target", TargetScene(1));
    Loading::LoadScene("Target");
    ASSERT_GE(StepUntilActive("Loading", 1.0), 0.0);
    float value = 0.0f;
    bool completed = false;
    engine()
        .tweens()
        .TweenFloat([&] { return value; }, [&](float v) { value = v; }, 1.0f, 60.0f)
        .OnComplete([&] { completed = true; });
    ASSERT_GE(StepUntilActive("Target", 3.0), 0.0);
    EXPECT_EQ(engine().tweens().Count(), 0u);
    EXPECT_FALSE(completed);
    EXPECT_LT(value, 1.0f);
}

// The shipped loading scene: pools and the analytics object survive into the next scene, the
// bar fills, the label is localized, and the first switch comes at about two seconds.
TEST_F(LoadingTest, TheShippedLoadingSceneLeadsToTheNextSceneAndKeepsItsServices) {
    WriteScene("Target", TargetScene(1));
    Loading::LoadScene("Target");
    const double shown = StepUntilActive("Loading", 1.0);
    ASSERT_GE(shown, 0.0);
    world.StepSeconds(1.0);
    const SceneObject* label = engine().FindObject("LoadingLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetComponent<Label>()->text, "Loading.");
    EXPECT_NEAR(Fill(), 0.5f, 0.03f);

    const double active = StepUntilActive("Target", 3.0);
    ASSERT_GE(active, 0.0);
    EXPECT_NEAR(active - shown, 2.0, 3 * kFrame);
    EXPECT_NE(engine().FindObject("ObjectPooler"), nullptr);
    ASSERT_NE(SocialAnalytics::instance(), nullptr);
    EXPECT_EQ(&SocialAnalytics::instance()->object().scene(), &engine().persistentScene());
}

// Every level change passes through the shipped loading scene again: the start-up work (settings,
// the app-open event, the SDK's activation) happens once per run, not once per pass.
TEST_F(LoadingTest, PassingThroughTheShippedLoadingSceneAgainStartsNothingTwice) {
    WriteScene("Target", TargetScene(1));
    for (int pass = 1; pass <= 2; ++pass) {
        Loading::LoadScene("Target");
        ASSERT_GE(StepUntilActive("Target", 5.0, pass), 0.0);
    }
    auto& analytics = dynamic_cast<LocalAnalytics&>(PlatformServices::Of(engine()).analytics());
    analytics.WaitForCheck();
    std::vector<std::string> events;
    for (const std::string& line : PlatformServices::Of(engine()).events().Lines())
        events.push_back(nlohmann::json::parse(line).at("event").get<std::string>());
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"activate_app", "app_open"}));
    EXPECT_EQ(engine().FindAll<SocialAnalytics>().size(), 1u);
}

}  // namespace
