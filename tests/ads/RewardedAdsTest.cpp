// Rewarded videos as callers see them: results on the main loop, the toasts, one request at a
// time, and the local service's fault modes (no fill, a failed first load, events that never
// come or come twice, the reward after the close, a result after the asking scene is gone).
#include "ads/AdsTestSupport.h"
#include "platform/ads/AdSettings.h"
#include "support/LogCapture.h"

#include <thread>

namespace ps {
namespace {

using test::AdsWorld;
using test::Json;
using test::Lines;

AdSettings With(void (*change)(AdSettings&)) {
    AdSettings s = test::AdRig::Quick();
    change(s);
    return s;
}

// Video 5 s, the reward and the close closeDelay (0.5 s) apart unless the order says otherwise.
constexpr double kWatch = 5.0 + 0.5 + 0.1;

TEST(RewardedAdsTest, AVideoRewardedAndClosedInOneFrameFinishesOnce) {
    test::LogCapture log;
    AdsWorld w(With([](AdSettings& s) { s.faults.rewardedOrder = RewardedOrder::Together; }));
    w.Start();
    AdsWorld::Heard heard;
    std::thread::id resultThread;
    w.rewarded().ShowRewardedVideo(
        [&](ShowResult r) {
            resultThread = std::this_thread::get_id();
            heard.any()(r);
        },
        heard.say("success"), heard.say("failed"), heard.say("skipped"));
    EXPECT_TRUE(w.rewarded().videoIsRequested);
    w.world.StepSeconds(4.9);
    EXPECT_TRUE(heard.lines.empty());
    w.world.StepSeconds(0.2);
    EXPECT_EQ(heard.lines, (Lines{"any:Finished", "success"}));
    EXPECT_EQ(resultThread, std::this_thread::get_id()) << "on the main thread, never the worker";
    w.world.StepSeconds(10.0);
    EXPECT_EQ(heard.lines.size(), 2u);
    EXPECT_FALSE(w.rewarded().videoIsRequested);
    EXPECT_EQ(test::AdReports(log, "ad_rewarded_finished"), 1);
    EXPECT_EQ(w.toastText(), "");
}

TEST(RewardedAdsTest, AVideoClosedBeforeItsEndIsSkippedWithItsToast) {
    test::LogCapture log;
    AdsWorld w;
    w.Start();
    AdsWorld::Heard heard;
    w.Ask(heard);
    w.world.StepSeconds(2.0);
    w.ads->service().RequestClose();
    w.world.Step(2);
    EXPECT_EQ(heard.lines, (Lines{"any:Skipped", "skipped"}));
    EXPECT_EQ(w.toastText(), "Watch to the end for the reward");
    EXPECT_EQ(test::AdReports(log, "ad_rewarded_skipped"), 1);
    w.world.StepSeconds(6.0);
    EXPECT_EQ(heard.lines.size(), 2u);
}

// No real videos configured: the operator starts nothing, and the result comes inside the call.
TEST(RewardedAdsTest, AnOperatorThatStartsNothingFailsAtOnce) {
    for (const std::string msgError : {"ad_error", ""}) {
        SCOPED_TRACE(msgError);
        test::LogCapture log;
        AdsWorld w;
        w.Start({{"needRewardId", false}}, {{"msgError", msgError}});
        AdsWorld::Heard heard;
        w.Ask(heard);
        EXPECT_EQ(heard.lines, (Lines{"any:Failed", "failed"}));
        EXPECT_FALSE(w.rewarded().videoIsRequested);
        EXPECT_EQ(w.toastText(), msgError.empty() ? "" : "No video right now");
        EXPECT_EQ(test::AdReports(log, "ad_rewarded_failed"), 1);
    }
}

TEST(RewardedAdsTest, ASecondRequestWhileOneIsPendingIsIgnored) {
    AdsWorld w;
    w.Start();
    AdsWorld::Heard first, second;
    w.Ask(first);
    w.Ask(second);
    w.world.StepSeconds(kWatch + 1.0);
    EXPECT_EQ(first.lines, (Lines{"any:Finished", "success"}));
    EXPECT_TRUE(second.lines.empty());
}

// Every load fails: each request fails at once, and the video is asked for again 5 real seconds
// after each failure (a load takes 1 s here), also while the game is paused.
TEST(RewardedAdsTest, WithNoFillEveryRequestFailsAndTheLoadIsRetried) {
    AdsWorld w(With([](AdSettings& s) { s.faults.noFill = true; }));
    w.Start();
    w.world.engine().time().SetTimeScale(0.0f);
    EXPECT_TRUE(AdsController::HandleRewardAdsActionDelayed);
    EXPECT_TRUE(w.controller().RewardAdsActionDelayedRoutine.IsRunning());
    AdsWorld::Heard heard;
    w.Ask(heard);
    EXPECT_EQ(heard.lines, (Lines{"any:Failed", "failed"}));
    test::LogCapture log;
    w.world.StepSeconds(18.0);
    const int failures = log.CountAt("error", "Rewarded video LoadAd FAILED");
    EXPECT_GE(failures, 3);
    EXPECT_LE(failures, 4);
    EXPECT_FALSE(AdsController::RewardVideo::rewardBasedVideo->IsLoaded());
}

// The first load fails; five real seconds later the retry loads a video that pays once.
TEST(RewardedAdsTest, AFailedFirstLoadIsRetriedFiveSecondsLater) {
    AdsWorld w(With([](AdSettings& s) { s.faults.failFirstLoad = true; }));
    w.Start();  // the first load failed at 1 s
    IRewardedVideo& video = *AdsController::RewardVideo::rewardBasedVideo;
    w.world.StepSeconds(4.6);
    EXPECT_FALSE(video.IsLoaded());
    w.world.StepSeconds(1.4);  // retried at 5 s, loaded 1 s later
    ASSERT_TRUE(video.IsLoaded());
    AdsWorld::Heard heard;
    w.Ask(heard);
    w.world.StepSeconds(kWatch + 1.0);
    EXPECT_EQ(heard.lines, (Lines{"any:Finished", "success"}));
}

// A rewarded video's events twice, or in the other order: one result, and the reward is paid
// once or not at all.
TEST(RewardedAdsTest, DoubledOrReorderedEventsGiveOneResult) {
    const struct {
        const char* name;
        void (*faults)(AdSettings&);
        Lines heard;
    } cases[] = {
        {"twice",
         [](AdSettings& s) {
             s.faults.deliverTwice.Add(AdEventKind::Rewarded);
             s.faults.deliverTwice.Add(AdEventKind::Closed);
             s.faults.deliverTwice.Add(AdEventKind::Started);
         },
         {"any:Finished", "success"}},
        {"close first",
         [](AdSettings& s) { s.faults.rewardedOrder = RewardedOrder::CloseThenReward; },
         {"any:Skipped", "skipped"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld w(With(c.faults));
        w.Start();
        AdsWorld::Heard heard;
        w.Ask(heard);
        w.world.StepSeconds(kWatch + 3.0);
        EXPECT_EQ(heard.lines, c.heard);
        EXPECT_FALSE(w.rewarded().videoIsRequested);
    }
}

// The reward and the close never come: the caller hears nothing (no reward), and the game does
// not wait for them: the next game scene's offer gets its answer at once.
TEST(RewardedAdsTest, EventsThatNeverComeHoldNothingUp) {
    AdsWorld w(With([](AdSettings& s) {
        s.faults.neverDeliver.Add(AdEventKind::Rewarded);
        s.faults.neverDeliver.Add(AdEventKind::Closed);
    }));
    w.Start();
    AdsWorld::Heard heard;
    w.Ask(heard);
    w.world.StepSeconds(kWatch + 5.0);
    EXPECT_TRUE(heard.lines.empty());
    EXPECT_FALSE(w.ads->service().FullScreen()) << "the video itself has ended";

    w.ReloadGame();
    AdsWorld::Heard next;
    w.Ask(next);
    EXPECT_EQ(next.lines, (Lines{"any:Failed", "failed"}));
    w.world.StepSeconds(1.2);  // that request asked for a new video
    AdsWorld::Heard later;
    w.Ask(later);
    EXPECT_TRUE(w.ads->service().FullScreen());
}

// The result comes after the game scene that asked was replaced: the caller's actions run once
// (what they hold by Ref is gone and skipped), nothing touches the freed component, and the new
// scene's component is free to ask.
TEST(RewardedAdsTest, AResultAfterTheAskingSceneWasUnloadedRunsOnceAndSafely) {
    AdsWorld w;
    w.Start();
    auto paid = std::make_shared<int>(0);
    SceneObject& asker = w.world.Create("Asker");
    w.rewarded().ShowRewardedVideo(
        nullptr,
        [paid, gone = Ref<SceneObject>(&asker)] {
            ++*paid;
            if (SceneObject* o = gone.get()) o->SetName("reached");
        },
        nullptr, nullptr);
    w.world.StepSeconds(1.0);
    w.ReloadGame();
    EXPECT_FALSE(w.rewarded().videoIsRequested);
    w.world.StepSeconds(kWatch);
    EXPECT_EQ(*paid, 1);
    AdsWorld::Heard heard;
    w.Ask(heard);
    EXPECT_TRUE(w.rewarded().videoIsRequested) << "the new scene's component asks normally";
}

}  // namespace
}  // namespace ps
