// The local ad service: timelines of each format on a hand-driven clock, every fault mode chosen
// by settings, and callbacks that arrive on the service's thread, never on the caller's.
#include <gtest/gtest.h>

#include "platform/ads/AdTestSupport.h"

using namespace ps;
using ps::test::AdJournal;
using ps::test::AdRig;
using Lines = std::vector<std::string>;

namespace {

// Loads made with this request are expected to pass validation. The second id has 32 hex digits
// and mixes lower and upper case, so both cases must stay accepted.
const AdRequest kRequest{{std::string(AdRequest::kEmulator), "0123456789abcdef0123456789ABCDEF"}};

// Starts from the quick timings (fill rate 1.0, load after 1 s, show for 5 s), so a test names
// just what it changes. The parameter is a plain function pointer, so the lambda passed in can't
// capture anything.
AdSettings With(void (*edit)(AdSettings&)) {
    AdSettings s = AdRig::Quick();
    edit(s);
    return s;
}

TEST(LocalAdService, InterstitialLoadsShowsAndClosesOnItsClockOnTheWorkerThread) {
    AdRig rig;
    auto ad = rig.service.CreateInterstitial("inter-1");
    test::Listen(ad->events(), rig.journal);
    ad->Load(kRequest);
    // The load is due 1.0 s after the request, so 0.75 s must deliver nothing and the next 0.25 s
    // must deliver it. Quarter seconds are exact in binary, so the sum lands exactly on the due
    // time.
    rig.Advance(0.75);
    EXPECT_EQ(rig.journal.Take(), Lines{});
    EXPECT_FALSE(ad->IsLoaded());
    rig.Advance(0.25);
    EXPECT_EQ(rig.journal.Take(), Lines{"inter.loaded"});
    EXPECT_TRUE(ad->IsLoaded());

    ad->Show();
    // No time passes here, but the call still waits for the deliveries already due. Without it the
    // journal could be read before the service's thread had written the opening line.
    rig.Advance(0.0);
    EXPECT_EQ(rig.journal.Take(), Lines{"inter.opening"});
    rig.Advance(2.0);
    const auto up = rig.service.FullScreen();
    ASSERT_TRUE(up);
    EXPECT_EQ(up->format, AdFormat::Interstitial);
    EXPECT_EQ(up->adUnitId, "inter-1");
    // 5.0 s of showing less the 2.0 s passed leaves 3.0. An interstitial's time left does not
    // include the close delay, unlike a rewarded video's.
    EXPECT_DOUBLE_EQ(up->remaining, 3.0);
    rig.Advance(3.0);
    EXPECT_EQ(rig.journal.Take(), Lines{"inter.closed"});
    EXPECT_FALSE(rig.service.FullScreen());
    EXPECT_FALSE(ad->IsLoaded());

    // Used up: a new load is refused, a new interstitial is needed.
    ad->Load(kRequest);
    rig.Advance(1.0);
    EXPECT_EQ(rig.journal.Take(), Lines{"inter.failedToLoad:invalid"});
    // The journal counts lines added on the thread that built it, which is this one. Take does not
    // reset that count, so zero here covers every callback since the start of the test.
    EXPECT_EQ(rig.journal.onMainThread(), 0);
}

TEST(LocalAdService, ShowFailsWhenNotLoadedOrWhileAnotherAdIsUp) {
    AdRig rig;
    auto first = rig.service.CreateInterstitial("a");
    auto second = rig.service.CreateInterstitial("b");
    test::Listen(first->events(), rig.journal, "a");
    test::Listen(second->events(), rig.journal, "b");
    // Nothing has been loaded yet, so this must be refused as not ready, a different error from
    // the one for a screen already taken.
    first->Show();
    rig.Advance(0.0);
    EXPECT_EQ(rig.journal.Take(), Lines{"a.failedToShow:notReady"});

    first->Load(kRequest);
    second->Load(kRequest);
    rig.Advance(1.0);
    // Drops the two loaded lines so that the next comparison sees just the results of the Show
    // calls.
    rig.journal.Take();
    first->Show();
    second->Show();
    rig.service.RewardedVideo().Show();
    rig.Advance(0.0);
    // Shows are handled in call order: the first takes the screen, and the second is refused
    // although it is loaded.
    EXPECT_EQ(rig.journal.Take(), (Lines{"a.opening", "b.failedToShow:showing"}));
    EXPECT_TRUE(second->IsLoaded());  // still good for later
}

// One bad part per case: an empty unit with a good device, an id of 16 digits instead of 32, and
// an id of the right length that ends in g, which is no hex digit.
TEST(LocalAdService, RequestsWithABadUnitOrTestDeviceFailAsInvalid) {
    AdRig rig;
    for (const auto& [unit, device] : std::vector<std::pair<std::string, std::string>>{
             {"", "EMULATOR"},
             {"u", "0123456789abcdef"},
             {"u", "0123456789abcdef0123456789abcdeg"}}) {
        auto ad = rig.service.CreateInterstitial(unit);
        test::Listen(ad->events(), rig.journal);
        ad->Load(AdRequest{{device}});
        rig.Advance(1.0);
        EXPECT_EQ(rig.journal.Take(), Lines{"inter.failedToLoad:invalid"}) << unit << " " << device;
    }
}

TEST(LocalAdService, NoFillFailsEveryLoad) {
    // The quick settings fill every load, so the failures below come from the fault alone. Two
    // rounds show that it persists, unlike the fault that fails just a first load.
    AdRig rig(With([](AdSettings& s) { s.faults.noFill = true; }));
    auto ad = rig.service.CreateInterstitial("u");
    test::Listen(ad->events(), rig.journal);
    test::Listen(rig.service.RewardedVideo().events(), rig.journal);
    for (int i = 0; i < 2; ++i) {
        ad->Load(kRequest);
        rig.service.RewardedVideo().Load(kRequest, "v");
        rig.Advance(1.0);
    }
    // In each round both loads fall due at the same instant, and the lines keep the order in which
    // Load was called.
    EXPECT_EQ(rig.journal.Take(),
              (Lines{"inter.failedToLoad:noFill", "video.failedToLoad:noFill",
                     "inter.failedToLoad:noFill", "video.failedToLoad:noFill"}));
}

TEST(LocalAdService, FirstLoadFailsAndTheRetrySucceeds) {
    AdRig rig(With([](AdSettings& s) { s.faults.failFirstLoad = true; }));
    IRewardedVideo& video = rig.service.RewardedVideo();
    test::Listen(video.events(), rig.journal);
    video.Load(kRequest, "v");
    rig.Advance(1.0);
    EXPECT_FALSE(video.IsLoaded());
    video.Load(kRequest, "v");
    rig.Advance(1.0);
    EXPECT_EQ(rig.journal.Take(), (Lines{"video.failedToLoad:network", "video.loaded"}));
    EXPECT_TRUE(video.IsLoaded());
}

// The fault is the run's: the first load of each format fails, and every later load — of the
// same ad or of a new one — follows the fill rate.
TEST(LocalAdService, FirstLoadFailsOncePerFormatForTheRun) {
    AdRig rig(With([](AdSettings& s) { s.faults.failFirstLoad = true; }));
    auto first = rig.service.CreateInterstitial("inter-1");
    auto second = rig.service.CreateInterstitial("inter-1");
    auto banner = rig.service.CreateBanner("b", 1080, 420.0f);
    auto otherBanner = rig.service.CreateBanner("b", 1080, 420.0f);
    test::Listen(first->events(), rig.journal, "first");
    test::Listen(second->events(), rig.journal, "second");
    banner->events().OnFailedToLoad.Subscribe(
        [&](AdError e) { rig.journal.Add("banner.failedToLoad:" + test::ErrorText(e)); });
    banner->events().OnLoaded.Subscribe([&] { rig.journal.Add("banner.loaded"); });
    otherBanner->events().OnLoaded.Subscribe([&] { rig.journal.Add("otherBanner.loaded"); });
    // Loading one at a time makes it certain which ad uses up the interstitial failure: the first
    // one does, so the second loads at its first attempt. The banners then start with a failure of
    // their own.
    for (auto* ad : {first.get(), second.get()}) {
        ad->Load(kRequest);
        rig.Advance(1.0);
    }
    banner->Load(kRequest);
    rig.Advance(1.0);
    // Called ahead of the other banner's retry on purpose, since the expected lines follow this
    // order.
    otherBanner->Load(kRequest);
    banner->Load(kRequest);
    rig.Advance(1.0);
    EXPECT_EQ(rig.journal.Take(),
              (Lines{"first.failedToLoad:network", "second.loaded", "banner.failedToLoad:network",
                     "otherBanner.loaded", "banner.loaded"}));
}

// Which loads of 64 find an ad: the seeded generator decides, the same way every run.
std::string FillPattern(double fillRate, std::uint64_t seed) {
    AdSettings s = AdRig::Quick();
    s.fillRate = fillRate;
    AdRig rig(s, seed);
    auto banner = rig.service.CreateBanner("b", 1080, 420.0f);
    std::string pattern;
    // These callbacks append from the service's thread. The string needs no lock because Advance
    // waits for the delivery before this thread goes on to the next load or returns the result.
    banner->events().OnLoaded.Subscribe([&] { pattern += '1'; });
    banner->events().OnFailedToLoad.Subscribe([&](AdError) { pattern += '0'; });
    for (int i = 0; i < 64; ++i) {
        banner->Load(kRequest);
        rig.Advance(1.0);
    }
    return pattern;
}

TEST(LocalAdService, FillRateFollowsTheSeed) {
    EXPECT_EQ(FillPattern(1.0, 3), std::string(64, '1'));
    EXPECT_EQ(FillPattern(0.0, 3), std::string(64, '0'));
    const std::string half = FillPattern(0.5, 3);
    EXPECT_EQ(half, FillPattern(0.5, 3));
    EXPECT_NE(half, FillPattern(0.5, 4));
    // At a rate of 0.5, 64 loads give 32 fills on average with a standard deviation of 4, so the
    // bounds lie four deviations away on each side. The fixed seed keeps the count the same in
    // each run.
    const auto fills = std::count(half.begin(), half.end(), '1');
    EXPECT_GT(fills, 16);
    EXPECT_LT(fills, 48);
}

TEST(LocalAdService, ACallbackThatNeverComesLeavesTheAdsStateMoving) {
    AdRig rig(With([](AdSettings& s) { s.faults.neverDeliver.Add(AdEventKind::Closed); }));
    auto ad = rig.service.CreateInterstitial("u");
    test::Listen(ad->events(), rig.journal);
    ad->Load(kRequest);
    rig.Advance(1.0);
    ad->Show();
    // Well past the 5 s showing, so a close callback would have arrived by now if it were
    // delivered.
    rig.Advance(10.0);
    EXPECT_EQ(rig.journal.Take(), (Lines{"inter.loaded", "inter.opening"}));
    EXPECT_FALSE(rig.service.FullScreen());  // the ad went away; only its callback is missing
}

TEST(LocalAdService, ACallbackThatComesTwice) {
    AdRig rig(With([](AdSettings& s) { s.faults.deliverTwice.Add(AdEventKind::Rewarded); }));
    IRewardedVideo& video = rig.service.RewardedVideo();
    test::Listen(video.events(), rig.journal);
    video.Load(kRequest, "v");
    rig.Advance(1.0);
    video.Show();
    // Covers the 5.0 s of video plus the 0.5 s close delay, so both copies of the reward and the
    // close after them are due within this one step.
    rig.Advance(5.5);
    EXPECT_EQ(rig.journal.Take(),
              (Lines{"video.loaded", "video.opening", "video.started", "video.rewarded:coins:1",
                     "video.rewarded:coins:1", "video.closed"}));
}

// What a watched video reports at the end of its 5 s and in the next frame (1/60 s later).
TEST(LocalAdService, RewardAndCloseComeInTheConfiguredOrder) {
    struct Case {
        RewardedOrder order;
        double closeDelay;
        Lines atEnd;
        Lines later;
    };
    // Traced from the start of the showing: reward first gives the reward at 5.0 s and the close
    // at 5.5 s, and close first swaps them. Together ignores the 0.5 s delay. With a delay of 0.0,
    // close first puts both at 5.0 s but must still keep the close ahead.
    for (const Case& c : std::vector<Case>{
             {RewardedOrder::RewardThenClose, 0.5, {"video.rewarded:coins:1"}, {"video.closed"}},
             {RewardedOrder::Together, 0.5, {"video.rewarded:coins:1", "video.closed"}, {}},
             {RewardedOrder::CloseThenReward, 0.5, {"video.closed"}, {"video.rewarded:coins:1"}},
             {RewardedOrder::CloseThenReward, 0.0, {"video.closed", "video.rewarded:coins:1"}, {}},
         }) {
        AdSettings s = AdRig::Quick();
        s.faults.rewardedOrder = c.order;
        s.closeDelay = c.closeDelay;
        AdRig rig(s);
        IRewardedVideo& video = rig.service.RewardedVideo();
        video.Load(kRequest, "v");
        rig.Advance(1.0);
        video.Show();
        // Stops half a second short of the end and starts listening there, which keeps the loaded,
        // opening and started lines out of the journal.
        rig.Advance(4.5);
        test::Listen(video.events(), rig.journal);
        rig.Advance(0.5);
        EXPECT_EQ(rig.journal.Take(), c.atEnd) << static_cast<int>(c.order);
        // With no delay configured, one more frame still passes, to show that nothing arrives
        // late.
        rig.Advance(c.closeDelay > 0 ? c.closeDelay : 1.0 / 60);
        EXPECT_EQ(rig.journal.Take(), c.later) << static_cast<int>(c.order);
        EXPECT_FALSE(rig.service.FullScreen());
    }
}

TEST(LocalAdService, ClosingAVideoEarlyPaysNoReward) {
    AdRig rig;
    IRewardedVideo& video = rig.service.RewardedVideo();
    test::Listen(video.events(), rig.journal);
    video.Load(kRequest, "v");
    rig.Advance(1.0);
    video.Show();
    rig.Advance(2.0);
    ASSERT_TRUE(rig.service.FullScreen());
    EXPECT_EQ(rig.service.FullScreen()->format, AdFormat::RewardedVideo);
    // A video's time left runs to its close, not to its reward: 5.0 s of video plus the 0.5 s
    // close delay, less the 2.0 s passed, is 3.5.
    EXPECT_DOUBLE_EQ(rig.service.FullScreen()->remaining, 3.5);
    rig.service.RequestClose();
    rig.Advance(0.0);
    EXPECT_FALSE(rig.service.FullScreen());
    // Runs past the 5.0 s mark where the reward would have been due, so its absence below means
    // that the early close cancelled it.
    rig.Advance(10.0);
    EXPECT_EQ(rig.journal.Take(),
              (Lines{"video.loaded", "video.opening", "video.started", "video.closed"}));

    // The shown video is used up; a load during or after the showing prepares the next one.
    EXPECT_FALSE(video.IsLoaded());
    // The same video object can be loaded again, whereas a shown interstitial refuses a second
    // load.
    video.Load(kRequest, "v");
    rig.Advance(1.0);
    EXPECT_EQ(rig.journal.Take(), Lines{"video.loaded"});
}

TEST(LocalAdService, ACallbackAfterTheRequesterIsGone) {
    for (const bool fault : {false, true}) {
        AdSettings s = AdRig::Quick();
        s.faults.afterDestroy = fault;
        AdRig rig(s);
        auto ad = rig.service.CreateInterstitial("u");
        test::Listen(ad->events(), rig.journal);
        auto banner = rig.service.CreateBanner("b", 1080, 420.0f);
        // The listeners hold the journal and not the ad or banner, so a callback that arrives
        // after either is gone touches nothing but the journal.
        banner->events().OnLoaded.Subscribe([&j = rig.journal] { j.Add("banner.loaded"); });
        ad->Load(kRequest);
        banner->Load(kRequest);
        ad.reset();  // dropping the ad destroys it
        banner->Destroy();
        rig.Advance(1.0);
        EXPECT_EQ(rig.journal.Take(), fault ? (Lines{"inter.loaded", "banner.loaded"}) : Lines{})
            << fault;
        // Even when the late loaded callback is delivered, the destroyed banner must not come back
        // on screen.
        EXPECT_FALSE(rig.service.Banner().visible);
    }
}

TEST(LocalAdService, BannerHeightFollowsTheScreenWidthAndShowsOnlyWhenLoadedAndVisible) {
    AdRig rig;
    struct Case {
        int widthPx;
        float dpi;
        int heightPx;
    };
    // The cases fit a height of 50/320 of the width in dp, held between 50 and 90 dp and rounded
    // once in pixels. For 1080 px at 420 dpi: 1080 / 2.625 = 411.4 dp, times 50/320 = 64.3 dp,
    // times 2.625 = 168.75, so 169. Rounding to 64 dp first would give 168.
    for (const Case& c : std::vector<Case>{
             {320, 160.0f, 50},    // 320 dp wide: 50 dp
             {400, 160.0f, 63},    // 62.5 dp, rounded
             {1080, 420.0f, 169},  // 411 dp wide: 64.3 dp at 2.625 px per dp
             {2000, 160.0f, 90},   // capped at 90 dp
             {100, 160.0f, 50},    // at least 50 dp
             {720, 0.0f, 90},      // no density reported: the 160-dpi baseline
         })
        EXPECT_EQ(rig.service.AdaptiveBannerHeight(c.widthPx, c.dpi), c.heightPx)
            << c.widthPx << " px at " << c.dpi << " dpi";

    auto banner = rig.service.CreateBanner("b", 1080, 420.0f);
    // The height is known from creation, before any load, so a caller can reserve the space early.
    EXPECT_EQ(banner->HeightInPixels(), 169);
    banner->Load(kRequest);
    EXPECT_FALSE(rig.service.Banner().visible);
    rig.Advance(1.0);
    // No Show call was needed: a banner starts out visible and appears once its load is in. Hide
    // and Show then toggle it without another load.
    EXPECT_TRUE(banner->IsLoaded());
    EXPECT_EQ(rig.service.Banner().heightPx, 169);
    EXPECT_TRUE(rig.service.Banner().visible);
    banner->Hide();
    EXPECT_FALSE(rig.service.Banner().visible);
    banner->Show();
    EXPECT_TRUE(rig.service.Banner().visible);
    banner->Destroy();
    EXPECT_FALSE(rig.service.Banner().visible);
    EXPECT_FALSE(banner->IsLoaded());
}

TEST(LocalAdService, InitializationCompletesAfterItsLatency) {
    AdRig rig;
    rig.service.InitializeMediation([&j = rig.journal](bool ready) {
        j.Add(std::string("mediation:") + (ready ? "ready" : "down"));
    });
    rig.service.Initialize([&j = rig.journal](const AdInitStatus& status) {
        std::string line = "init";
        for (const auto& a : status.adapters) line += ":" + a.name;
        j.Add(line);
    });
    rig.Advance(0.25);
    EXPECT_EQ(rig.journal.Take(), Lines{});
    rig.Advance(0.25);
    // Both calls fall due after the same 0.5 s, so the lines come in call order, mediation first.
    // The status lists the local adapter before the mediation one.
    EXPECT_EQ(rig.journal.Take(), (Lines{"mediation:ready", "init:local:mediation"}));
}

TEST(LocalAdService, AdsOutliveTheirService) {
    std::unique_ptr<IInterstitialAd> ad;
    {
        // The rig goes out of scope while the load is still pending, and the ad, declared outside,
        // lives on without its service.
        AdRig rig;
        ad = rig.service.CreateInterstitial("u");
        ad->Load(kRequest);
    }
    // Calls on such an ad must return normally, and it must not report itself loaded.
    ad->Load(kRequest);
    ad->Show();
    EXPECT_FALSE(ad->IsLoaded());
}

}  // namespace
