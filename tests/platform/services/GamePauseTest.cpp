// The game's pause as a phone gives it: a hidden window and a full-screen ad each stand the game
// still (time scale 0 through SocialAnalytics, every sound paused), together as well as alone,
// and it goes on only once neither holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "persistence/StartupTestSupport.h"
#include "platform/ads/AdServiceSystem.h"
#include "platform/ads/LocalAdService.h"
#include "platform/audio/SoundSystem.h"

using namespace ps;

namespace {

constexpr const char* kStartScene = R"({"objects": [
  {"name": "SocialAnalytics", "components": [{"type": "SocialAnalytics"}]}]})";
constexpr double kShowLength = 1.0;  // [s] of real time
const AdRequest kRequest{{std::string(AdRequest::kEmulator)}};

class GamePauseTest : public test::StartupTest {
protected:
    void SetUp() override {
        test::StartupTest::SetUp();
        services = &Install();
        AdSettings s;
        s.fillRate = 1.0;
        s.loadLatency = 0.1;
        s.showLength = kShowLength;
        s.closeDelay = 0.25;
        auto clock = std::make_shared<AdClock>();
        ads = &engine().AddSystem<AdServiceSystem>(std::make_unique<LocalAdService>(s, 1, clock),
                                                   clock);
        world.LoadScene("Start", kStartScene);
        world.Step(2);  // the social SDK has started: its hide-game callback is in place
        ASSERT_TRUE(services->social().IsInitialized());
        SoundOf(engine()).LoadClips(world.assets().path() / "sounds");
        music = SoundOf(engine()).Play("click", {.loop = true});
        ASSERT_NE(music, kNoSound);
    }

    // Loads an interstitial (or the rewarded video) and puts it on screen.
    void ShowAd(bool video) {
        if (video) {
            ads->service().RewardedVideo().Load(kRequest, "video-unit");
        } else {
            interstitial = ads->service().CreateInterstitial("inter-unit");
            interstitial->Load(kRequest);
        }
        world.StepSeconds(0.15);
        if (video)
            ads->service().RewardedVideo().Show();
        else
            interstitial->Show();
        ASSERT_TRUE(ads->service().FullScreen());
    }

    void Do(const std::string& step) {
        if (step == "hide") services->SetGameShown(false);
        if (step == "show") services->SetGameShown(true);
        if (step == "inter") ShowAd(false);
        if (step == "video") ShowAd(true);
        if (step == "close") {
            ads->service().RequestClose();
            world.Step(1);  // the service takes the ad off the screen in this frame's input phase
        }
        if (step == "end") world.StepSeconds(kShowLength + 0.5);
        world.Step(1);
    }

    bool Paused() {
        const bool scaleStopped = engine().time().timeScale() == 0.0f;
        const bool soundStopped = SoundOf(engine()).Find(music)->paused;
        EXPECT_EQ(scaleStopped, soundStopped) << "time and sound disagree";
        EXPECT_EQ(!services->gameShown(), scaleStopped);
        return scaleStopped;
    }

    PlatformServices* services = nullptr;
    AdServiceSystem* ads = nullptr;
    std::unique_ptr<IInterstitialAd> interstitial;
    SoundId music = kNoSound;
};

TEST_F(GamePauseTest, WindowAndFullScreenAdComposeAsPauseReasons) {
    struct Step {
        const char* what;
        bool paused;  // after it and the frame that follows
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"an interstitial, to its end", {{"inter", true}, {"end", false}}},
        {"an interstitial closed by the player", {{"inter", true}, {"close", false}}},
        {"a rewarded video, to its end", {{"video", true}, {"end", false}}},
        {"a rewarded video closed early", {{"video", true}, {"close", false}}},
        {"an ad ending while minimised",
         {{"hide", true}, {"inter", true}, {"end", true}, {"show", false}}},
        {"minimised and restored during an ad",
         {{"inter", true}, {"hide", true}, {"show", true}, {"end", false}}},
        {"minimised during an ad that ends meanwhile",
         {{"video", true}, {"hide", true}, {"end", true}, {"show", false}}},
        {"restored under an ad, then it is closed",
         {{"hide", true}, {"inter", true}, {"show", true}, {"close", false}}},
        {"hidden twice, shown once", {{"hide", true}, {"hide", true}, {"show", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(Paused());
        for (const Step& step : c.steps) {
            Do(step.what);
            EXPECT_EQ(Paused(), step.paused) << "after " << step.what;
        }
    }
}

TEST_F(GamePauseTest, GameTimeStandsStillForTheAdsLengthOnTheRealClock) {
    ShowAd(false);
    world.Step(1);  // the frame after the ad went up
    EXPECT_EQ(engine().time().timeScale(), 0.0f);
    const double gameTime = engine().time().time(), realTime = engine().time().realTime();
    while (ads->service().FullScreen()) world.Step(1);
    EXPECT_NEAR(engine().time().realTime() - realTime, kShowLength, 2 * test::TestWorld::kFrame);
    EXPECT_EQ(engine().time().time(), gameTime);
    world.Step(1);
    EXPECT_EQ(engine().time().timeScale(), 1.0f);
    world.Step(1);
    EXPECT_GT(engine().time().time(), gameTime);
}

}  // namespace
