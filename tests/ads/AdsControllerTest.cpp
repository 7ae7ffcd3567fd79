// The ad controller's interstitial policy, rule table, placeholder panel, banner strip, removal
// of ads and life across scene loads, on the local ad service.
#include "ads/AdsTestSupport.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/audio/SoundSystem.h"
#include "platform/prefs/PrefsStore.h"
#include "support/LogCapture.h"

namespace ps {
namespace {

using test::AdsWorld;
using test::Json;

// The first request passes (the gap starts at minus infinity); the 20 s gap runs on game time
// and counts from every attempt.
TEST(AdsControllerTest, InterstitialsAreTwentyGameSecondsApart) {
    test::LogCapture log;
    AdsWorld w;
    w.Start();
    w.StepToGameTime(15.0);
    w.controller().Show(0.0f);
    const double first = w.controller().lastShowingTime();
    EXPECT_NEAR(first, 15.0, 0.02);
    w.world.Step();
    EXPECT_EQ(test::AdReports(log, "ad_interstitial_shown", "placement=regular"), 1);

    w.StepToGameTime(30.0);
    w.controller().Show(0.0f);
    EXPECT_EQ(w.controller().lastShowingTime(), first) << "refused inside the gap";

    w.StepToGameTime(35.5);
    w.controller().Show(0.0f);
    EXPECT_NEAR(w.controller().lastShowingTime(), 35.5, 0.02);
    w.world.Step();
    EXPECT_EQ(test::AdReports(log, "ad_interstitial_shown", "placement=regular"), 2)
        << "a fresh interstitial loaded after the close";
}

TEST(AdsControllerTest, APausedGameClockKeepsTheGapFromRunningOut) {
    AdsWorld w;
    w.Start();
    w.controller().Show(0.0f);
    const double first = w.controller().lastShowingTime();
    w.world.engine().time().SetTimeScale(0.0f);
    w.world.StepSeconds(30.0);
    w.controller().Show(0.0f);
    EXPECT_EQ(w.controller().lastShowingTime(), first);
    w.world.engine().time().SetTimeScale(1.0f);
    w.world.StepSeconds(20.1);
    w.controller().Show(0.0f);
    EXPECT_GT(w.controller().lastShowingTime(), first);
}

// Show(3): three real seconds later, without looking at the gap or the disabled flag again.
TEST(AdsControllerTest, ADelayedInterstitialComesAfterThreeRealSecondsEvenIfAdsWereDisabled) {
    AdsWorld w;
    w.Start();
    w.world.engine().time().SetTimeScale(0.0f);  // real time, not game time
    w.controller().Show(3.0f);
    w.world.StepSeconds(1.0);
    StaticData::DisableAds();
    EXPECT_FALSE(w.controller().isEnabled);
    w.world.StepSeconds(1.9);
    EXPECT_FALSE(w.ads->service().FullScreen());
    w.world.StepSeconds(0.2);
    ASSERT_TRUE(w.ads->service().FullScreen());
    EXPECT_EQ(w.ads->service().FullScreen()->format, AdFormat::Interstitial);
}

// Each occurrence is counted; the attempts show as moves of the last showing time (21 game
// seconds apart, so the gap never refuses one).
TEST(AdsControllerTest, TheRuleTableTurnsCountedEventsIntoInterstitials) {
    const struct {
        int skip, rate;
        std::vector<int> asked;
    } cases[] = {{0, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}, {0, 0, {}}, {2, 3, {5, 8, 11}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "skip " << c.skip << " rate " << c.rate);
        AdsWorld w;
        w.Start({{"rules", Json::array({{{"adsEvent", "Continue"},
                                         {"skip", c.skip},
                                         {"rate", c.rate},
                                         {"delay", 0}}})}});
        std::vector<int> asked;
        for (int n = 1; n <= 11; ++n) {
            const double before = w.controller().lastShowingTime();
            w.controller().ShowEvent(AdsEvent::Continue);
            if (w.controller().lastShowingTime() != before) asked.push_back(n);
            w.StepToGameTime(w.gameTime() + 21.0);
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(w.controller().ShowCount(AdsEvent::Continue), 11);
    }
}

// Debug mode: the placeholder opens on top of the real interstitial and holds the game still
// until its close button; the rewarded placeholder shows skip and cancel only when asked for.
TEST(AdsControllerTest, DebugModeOpensThePlaceholderAndPausesTimeAndSoundUntilClosed) {
    AdsWorld w;
    w.Start({{"_isDebug", true}}, {{"_isDebug", true}});
    SoundManager& sound = SoundOf(w.world.engine());
    sound.AddClip(test::ToneClip("hum", 30.0f));
    const SoundId hum = sound.Play("hum");
    w.controller().Show(0.0f);
    w.world.Step();
    EXPECT_TRUE(sound.Find(hum)->paused);
    EXPECT_TRUE(w.adCanvas().activeSelf());
    EXPECT_TRUE(AdsController::isShowing());
    EXPECT_EQ(w.world.engine().time().timeScale(), 0.0f);
    EXPECT_EQ(sound.ListenerVolume(), 0.0f);
    EXPECT_EQ(w.panel().fakeAdevertText->text, "Interstitial");
    EXPECT_FALSE(w.panel().SkippButton->object().activeSelf());
    EXPECT_FALSE(w.panel().CancelButton->object().activeSelf());
    ASSERT_TRUE(w.ads->service().FullScreen()) << "the real interstitial is shown as well";
    w.ads->service().RequestClose();  // the panel alone holds the game now
    w.world.Step(2);
    EXPECT_EQ(w.world.engine().time().timeScale(), 0.0f);

    w.panel().CloseButton->Click();
    EXPECT_FALSE(w.adCanvas().activeSelf());
    EXPECT_FALSE(AdsController::isShowing());
    EXPECT_EQ(w.world.engine().time().timeScale(), 1.0f);
    EXPECT_EQ(sound.ListenerVolume(), 1.0f);
    EXPECT_FALSE(sound.Find(hum)->paused);

    test::AdsWorld::Heard heard;
    w.Ask(heard);
    w.world.Step();
    EXPECT_EQ(w.panel().fakeAdevertText->text, "Incentivized");
    EXPECT_TRUE(w.panel().SkippButton->object().activeSelf());
    EXPECT_TRUE(w.panel().CancelButton->object().activeSelf());
    w.panel().SkippButton->Click();
    EXPECT_EQ(heard.lines, test::Lines{"skipped"}) << "the caller's action, no result callback";
    EXPECT_FALSE(w.rewarded().videoIsRequested);

    w.rewarded().ShowRewardedVideo(nullptr, heard.say("success"), nullptr, nullptr);
    w.world.Step();
    EXPECT_FALSE(w.panel().SkippButton->object().activeSelf());
    EXPECT_FALSE(w.panel().CancelButton->object().activeSelf());
    w.panel().CloseButton->Click();
    EXPECT_EQ(heard.lines, (test::Lines{"skipped", "success"}));
    EXPECT_EQ(w.world.engine().time().timeScale(), 1.0f);
}

// 1080 px at 420 dpi: a 169 px banner; 50 dp there are 131 px. The strip is the banner's height
// in canvas units (1 px each here) plus 15 percent.
TEST(AdsControllerTest, TheBottomStripMakesRoomForTheBanner) {
    AdsWorld w;
    w.world.LoadScene("Loading", AdsWorld::LoadingScene());
    std::vector<float> heights;
    w.controller().OnSetAdBannerHeight.Subscribe([&](float h) { heights.push_back(h); });
    w.world.LoadScene("Game", AdsWorld::GameScene());
    EXPECT_NEAR(w.strip().BannerHeight(), 131 * 1.15f, 0.01f) << "before the banner: 50 dp";
    w.world.StepSeconds(1.2);
    EXPECT_EQ(heights, std::vector<float>{169.0f});
    EXPECT_EQ(w.controller().AdBannerHeight(), 169.0f);
    EXPECT_NEAR(w.strip().BannerHeight(), 169 * 1.15f, 0.01f);

    w.controller().SetIsBannerVisible(false);
    EXPECT_FALSE(w.ads->service().Banner().visible);
    EXPECT_EQ(w.controller().AdBannerHeight(), 0.0f);
    w.controller().SetIsBannerVisible(true);
    EXPECT_EQ(w.controller().AdBannerHeight(), 169.0f);

    test::LogCapture log;
    StaticData::DisableAds();
    EXPECT_EQ(heights.back(), 0.0f);
    EXPECT_EQ(w.strip().BannerHeight(), 0.0f);
    EXPECT_NE(log.Text().find("BANNER HIDE"), std::string::npos);
}

TEST(AdsControllerTest, WithoutAControllerTheStripIsFiftyDensityIndependentPixels) {
    AdsWorld w;
    w.world.LoadScene("Game", AdsWorld::GameScene());
    EXPECT_EQ(w.strip().BannerHeight(), 131.0f);
    EXPECT_EQ(w.strip().GetBannerHeight(), 150.0f);
}

// Disabling ads takes the banner away and refuses interstitials, and the choice is read back
// from the preferences file by the next run, which requests no banner at all.
TEST(AdsControllerTest, RemovedAdsStayRemovedAfterARestart) {
    test::LogCapture log;
    test::TempDir data;
    {
        AdsWorld w;
        w.world.engine().SetPrefs(PrefsStore::Open(data.path()));
        StaticData::Init();
        w.Start();
        ASSERT_TRUE(w.ads->service().Banner().visible);
        StaticData::DisableAds();
        EXPECT_FALSE(w.ads->service().Banner().visible);
        EXPECT_EQ(w.controller().adBannerView, nullptr);
        w.controller().Show(0.0f);
        w.controller().ShowStart();
        EXPECT_EQ(w.controller().lastShowingTime(), -std::numeric_limits<double>::infinity());
    }
    AdsWorld w;
    w.world.engine().SetPrefs(PrefsStore::Open(data.path()));
    StaticData::Init();
    ASSERT_TRUE(StaticData::AdsDisabled());
    w.Start();
    w.world.StepSeconds(2.0);
    EXPECT_FALSE(w.ads->service().Banner().visible);
    EXPECT_EQ(w.controller().adBannerView, nullptr);
    EXPECT_FALSE(w.controller().isEnabled);
    w.controller().Show(0.0f);
    w.world.Step();
    EXPECT_FALSE(w.ads->service().FullScreen());
    EXPECT_EQ(test::AdReports(log, "ad_interstitial_shown", "placement=regular"), 0);
}

// The loading scene comes back with every level change: its second controller destroys itself
// and the first keeps its counts, its gap and its loaded ads.
TEST(AdsControllerTest, ASecondSceneLoadKeepsTheSurvivingController) {
    AdsWorld w;
    w.Start({{"rules", Json::array({{{"adsEvent", "Continue"}, {"skip", 5}, {"rate", 1}}})}});
    AdsController& first = w.controller();
    first.ShowEvent(AdsEvent::Continue);
    first.ShowEvent(AdsEvent::Continue);
    first.Show(0.0f);
    const double shown = first.lastShowingTime();
    IInterstitialAd* start = first.interstitialStart.get();
    ASSERT_TRUE(start && start->IsLoaded());

    w.world.engine().LoadScene("Loading");
    w.world.Step(3);
    EXPECT_EQ(w.world.engine().FindAll<AdsController>(true).size(), 1u);
    ASSERT_EQ(AdsController::Instance(), &first);
    EXPECT_EQ(first.ShowCount(AdsEvent::Continue), 2);
    EXPECT_EQ(first.lastShowingTime(), shown);
    EXPECT_EQ(first.interstitialStart.get(), start);
    EXPECT_TRUE(start->IsLoaded());
}

// The copy a later entry into the loading scene builds destroys itself in onCreate; in that
// frame it must leave the shared rewarded-video slots to the kept controller and log nothing.
TEST(AdsControllerTest, ASecondControllerThatDestroysItselfTouchesNoSharedSlot) {
    AdsWorld w;
    w.Start();
    int retried = 0;
    AdsController::HandleRewardAdsActionDelayed = [&] { ++retried; };
    w.world.Step();  // the kept controller's retry routine runs
    ASSERT_TRUE(w.controller().RewardAdsActionDelayedRoutine.IsRunning());
    int first = 0, appended = 0;
    AdsController::HandleRewardAdsAction = [&] {
        ++first;
        AdsController::AppendRewardAdsAction([&] { ++appended; });  // for the next frame
    };
    test::LogCapture log;
    w.world.engine().LoadScene("Loading");
    w.world.Step();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(appended, 0) << "run by the second controller in the frame it was appended";
    EXPECT_EQ(log.CountAt("error"), 0) << log.Text();
    w.world.Step();
    EXPECT_EQ(appended, 1);
    w.world.StepSeconds(AdsController::kRewardRetryDelay);
    EXPECT_EQ(retried, 1);
}

// failFirstLoad at fill rate 1: the first load of each format fails, and the game gets over it —
// the interstitial is loaded again on the next request and shown from then on, the banner is
// loaded again a few real seconds after its failure.
TEST(AdsControllerTest, AFailedFirstLoadIsOvercomeByInterstitialsAndTheBanner) {
    AdSettings settings = test::AdRig::Quick();
    settings.faults.failFirstLoad = true;
    test::LogCapture log;
    AdsWorld w(settings);
    w.Start();
    EXPECT_EQ(test::AdReports(log, "ad_banner_failed"), 1);
    EXPECT_FALSE(w.ads->service().Banner().visible);
    EXPECT_EQ(w.controller().AdBannerHeight(), 0.0f);

    int asked = 0;
    for (int round = 0; round < 6; ++round) {
        w.controller().Show(0.0f);
        ++asked;
        w.StepToGameTime(w.gameTime() + 21.0);  // the ad (5 s) closes, a fresh one loads
    }
    EXPECT_EQ(test::AdReports(log, "ad_interstitial_failed", "placement=regular reason=notLoaded"),
              1);
    EXPECT_EQ(test::AdReports(log, "ad_interstitial_shown", "placement=regular"), asked - 1);
    EXPECT_EQ(test::AdReports(log, "ad_banner_shown"), 1);
    EXPECT_TRUE(w.ads->service().Banner().visible);
    EXPECT_EQ(w.controller().AdBannerHeight(), 169.0f);
    EXPECT_NEAR(w.strip().BannerHeight(), 169 * 1.15f, 0.01f);
}

// Debug mode: the placeholder and the real interstitial (regular or start) each pause the game (time scale 0 through
// the social SDK's hide-game callback, sound paused), and it goes on once neither holds, in
// either order of their ends.
TEST(AdsControllerTest, ThePlaceholderAndTheInterstitialEachHoldTheGamesPause) {
    const struct {
        const char* name;
        bool start, panelFirst;
    } cases[] = {{"interstitial ended first", false, false},
                 {"panel closed first", false, true},
                 {"start interstitial ended first", true, false}};
    for (const auto& [name, start, panelFirst] : cases) {
        SCOPED_TRACE(name);
        AdsWorld w;
        Json scene = Json::parse(AdsWorld::LoadingScene({{"_isDebug", true}}));
        scene["objects"].push_back(
            {{"name", "Social"}, {"components", Json::array({{{"type", "SocialAnalytics"}}})}});
        w.world.LoadScene("Loading", scene.dump());
        w.world.LoadScene("Game", AdsWorld::GameScene());
        w.world.StepSeconds(1.2);
        ASSERT_TRUE(PlatformServices::Of(w.world.engine()).social().IsInitialized());
        SoundManager& sound = SoundOf(w.world.engine());
        sound.AddClip(test::ToneClip("hum", 60.0f));
        const SoundId hum = sound.Play("hum");
        const auto scale = [&] { return w.world.engine().time().timeScale(); };

        if (start)
            ASSERT_TRUE(w.controller().ShowStart());
        else
            w.controller().Show(0.0f);
        w.world.Step(2);
        ASSERT_TRUE(w.ads->service().FullScreen());
        ASSERT_TRUE(w.adCanvas().activeSelf());
        EXPECT_EQ(scale(), 0.0f);
        if (panelFirst) {
            w.panel().CloseButton->Click();
            w.world.Step(2);
            EXPECT_EQ(scale(), 0.0f) << "the interstitial is still up";
            EXPECT_TRUE(sound.Find(hum)->paused);
            w.world.StepSeconds(5.0);
        } else {
            w.world.StepSeconds(5.0);
            ASSERT_FALSE(w.ads->service().FullScreen());
            EXPECT_EQ(scale(), 0.0f) << "the placeholder is still up";
            EXPECT_TRUE(sound.Find(hum)->paused);
            w.panel().CloseButton->Click();
            w.world.Step(2);
        }
        EXPECT_FALSE(w.ads->service().FullScreen());
        EXPECT_FALSE(w.adCanvas().activeSelf());
        EXPECT_EQ(scale(), 1.0f);
        EXPECT_FALSE(sound.Find(hum)->paused);
        EXPECT_EQ(sound.ListenerVolume(), 1.0f);
    }
}

// The analytics file keeps the game's own events; the ads' reports are debug log lines.
TEST(AdsControllerTest, AdReportsGoToTheLogAndNotToTheAnalyticsFile) {
    test::LogCapture log;
    AdsWorld w;
    w.Start();
    w.controller().Show(0.0f);
    w.world.StepSeconds(5.5);  // the interstitial has closed
    test::AdsWorld::Heard heard;
    w.Ask(heard);
    w.world.StepSeconds(7.0);
    ASSERT_EQ(heard.lines, (test::Lines{"any:Finished", "success"}));
    EXPECT_EQ(test::AdReports(log, "ad_banner_shown"), 1);
    EXPECT_EQ(test::AdReports(log, "ad_interstitial_shown", "placement=regular"), 1);
    EXPECT_EQ(test::AdReports(log, "ad_rewarded_finished"), 1);
    for (const std::string& line : PlatformServices::Of(w.world.engine()).events().Lines())
        EXPECT_NE(Json::parse(line).value("event", "").rfind("ad_", 0), 0u) << line;
}

// Until the program installs an ad service the controller runs without one: a warning once,
// nothing shown, nothing broken.
TEST(AdsControllerTest, WithoutAnAdServiceNothingLoadsAndOneWarningSaysSo) {
    test::LogCapture log;
    AdsWorld w(test::AdRig::Quick(), false);
    w.Start();
    w.controller().Show(0.0f);
    test::AdsWorld::Heard heard;
    w.Ask(heard);
    EXPECT_EQ(heard.lines, (test::Lines{"any:Failed", "failed"}));
    EXPECT_EQ(log.CountAt("warning", "no ad service"), 1);
    EXPECT_EQ(log.CountAt("error"), 0) << log.Text();
}

}  // namespace
}  // namespace ps
