// Initializer and SocialAnalytics against the local services: the app-open event once the
// dependencies check out, the activation report once the SDK is up, their failures, the one
// kept SocialAnalytics, and the game standing still while its window is hidden.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

#include "persistence/Initializer.h"
#include "persistence/SocialAnalytics.h"
#include "persistence/StartupTestSupport.h"
#include "persistence/StaticData.h"
#include "platform/audio/SoundSystem.h"
#include "support/LogCapture.h"

using namespace ps;

namespace {

constexpr const char* kStartScene = R"({"objects": [
  {"name": "Initializer", "components": [{"type": "Initializer"}]},
  {"name": "SocialAnalytics", "components": [{"type": "SocialAnalytics"}]}]})";

class StartupAnalyticsTest : public test::StartupTest {
protected:
    // Runs the start scene and waits for the analytics worker and the SDK's callback.
    void Start(PlatformServices::Config config) {
        // The services go in before the scene is loaded, because the components in it use them
        // when they start.
        services = &Install(std::move(config));
        world.LoadScene("Start", kStartScene);
        // The check runs on a worker, so its end is waited for; the SDK's callback needs a frame,
        // hence the Step after it. The cast throws if the installed analytics are not the local
        // ones.
        dynamic_cast<LocalAnalytics&>(services->analytics()).WaitForCheck();
        world.Step();
    }
    // The events in analytics.jsonl, in order.
    std::vector<std::string> EventsInFile() {
        // Reads the file itself and not the log in memory, so it is of use only when the test
        // passed data.path() as dataDir. A file that cannot be opened gives an empty list; a line
        // that is not JSON or has no event throws and fails the test.
        std::vector<std::string> names;
        std::ifstream in(data.path() / EventLog::kFileName);
        for (std::string line; std::getline(in, line);)
            names.push_back(nlohmann::json::parse(line).at("event").get<std::string>());
        return names;
    }

    test::LogCapture log;  // before the services: it outlives their worker
    test::TempDir data;
    // Set by Start and not owned here. It stays null in tests that call Install themselves.
    PlatformServices* services = nullptr;
};

TEST_F(StartupAnalyticsTest, AStartReportsTheAppOpeningAndOneActivation) {
    Start({.dataDir = data.path()});
    EXPECT_TRUE(StaticData::IsInited());
    EXPECT_TRUE(Device::KeepAwake());
    EXPECT_TRUE(services->social().IsInitialized());
    auto events = EventsInFile();
    std::sort(events.begin(), events.end());  // the worker's line may come first or second
    // The expected names stand in alphabetical order to match the sorted list, not in the order of
    // sending.
    EXPECT_EQ(events, (std::vector<std::string>{LocalSocialSdk::kActivateEvent,
                                                IAnalytics::kEventAppOpen}));
    EXPECT_EQ(log.CountAt("error"), 0) << log.Text();
}

TEST_F(StartupAnalyticsTest, DependenciesThatDoNotCheckOutAreLoggedAndNoAppOpenIsSent) {
    struct Case {
        const char* name;
        std::optional<DependencyStatus> forced;
        const char* status;
    };
    // Two ways to fail: a status forced through the config, and a real check that finds its data
    // folder impossible to create.
    const Case cases[] = {
        {"forced", DependencyStatus::UnavailableUpdateRequired, "UnavailableUpdateRequired"},
        {"data dir below a file", std::nullopt, "UnavailableMissing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        // The blocker is a regular file, so a folder below it cannot exist. The forced case gets a
        // usable folder, which leaves the forced status as the one cause of its failure.
        const auto blocker = data.Write(std::string(c.name) + "/file", "");
        const auto dir = c.forced ? data.path() : blocker / "data";
        PlatformServices& services =
            Install({.dataDir = dir, .analytics = {.forcedStatus = c.forced}});
        // No SocialAnalytics is added, so no activation can be in the log and an empty list proves
        // that app-open was not sent.
        world.Add<Initializer>(c.name);
        world.Step();
        dynamic_cast<LocalAnalytics&>(services.analytics()).WaitForCheck();
        EXPECT_TRUE(log.HasExact(
            std::string("error: Could not resolve all Tallyhub dependencies: ") + c.status))
            << log.Text();
        EXPECT_TRUE(services.events().Lines().empty());
    }
}

TEST_F(StartupAnalyticsTest, AnSdkThatFailsToStartIsLoggedAndReportsNoActivation) {
    Start({.dataDir = data.path(), .social = {.appId = ""}});
    EXPECT_FALSE(services->social().IsInitialized());
    // The failure is logged as info, not as an error. The app-open event still goes out, since it
    // depends on the dependency check and not on the SDK.
    EXPECT_EQ(log.CountAt("info", SocialAnalytics::INIT_FAILED), 1) << log.Text();
    EXPECT_EQ(EventsInFile(), (std::vector<std::string>{IAnalytics::kEventAppOpen}));
}

TEST_F(StartupAnalyticsTest, ASecondCopyDisappearsAndTheFirstStaysTheInstance) {
    Start({});
    SocialAnalytics* first = SocialAnalytics::instance();
    ASSERT_NE(first, nullptr);
    world.LoadScene("Start", kStartScene);  // the same scene again
    // The copy is already out of the search right after the load, before a frame has run; the
    // checks after the Step make sure that the first one was not dropped instead.
    EXPECT_EQ(engine().FindAll<SocialAnalytics>().size(), 1u);
    world.Step();
    EXPECT_EQ(SocialAnalytics::instance(), first);
    EXPECT_EQ(engine().FindAll<SocialAnalytics>(), std::vector<SocialAnalytics*>{first});
    // The copy reported nothing: one activation in the run.
    const auto lines = services->events().Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find(LocalSocialSdk::kActivateEvent) != std::string::npos;
                            }),
              1);
}

TEST_F(StartupAnalyticsTest, AHiddenWindowStopsGameTimeAndSoundUntilItIsShownAgain) {
    Start({});
    SoundOf(engine()).LoadClips(world.assets().path() / "sounds");
    // Looped, so that the sound cannot end by itself and Find still has it after the frames below.
    const SoundId music = SoundOf(engine()).Play("click", {.loop = true});
    // A scale other than 1 tells a restore from a reset: showing the window again gives 1, not
    // 0.5.
    engine().time().SetTimeScale(0.5f);

    services->SetGameShown(false);
    // The change takes hold in a frame, so each call is followed by a Step before anything is
    // read.
    world.Step();
    EXPECT_EQ(engine().time().timeScale(), 0.0f);
    EXPECT_TRUE(SoundOf(engine()).Find(music)->paused);
    const double frozen = engine().time().time();
    world.Step(10);
    EXPECT_EQ(engine().time().time(), frozen);

    // Hides are not counted: after two of them a single show is enough to set the game going.
    services->SetGameShown(false);  // hidden twice (minimised, then hidden): no change
    services->SetGameShown(true);
    world.Step();
    EXPECT_EQ(engine().time().timeScale(), 1.0f);  // whatever it was before
    EXPECT_FALSE(SoundOf(engine()).Find(music)->paused);
}

TEST_F(StartupAnalyticsTest, AWindowHiddenBeforeTheSdkStartsStandsStillOnceItHasStarted) {
    // Start would load the scene straight away, so the services are installed by hand to leave
    // room for hiding the window first. The hidden state has to be remembered until the SDK is up.
    PlatformServices& early = Install();
    early.SetGameShown(false);  // minimised during the first frames
    world.LoadScene("Start", kStartScene);
    dynamic_cast<LocalAnalytics&>(early.analytics()).WaitForCheck();
    world.Step();  // the SDK's start arrives
    EXPECT_TRUE(early.social().IsInitialized());
    EXPECT_EQ(engine().time().timeScale(), 0.0f);
    early.SetGameShown(true);
    world.Step();
    EXPECT_EQ(engine().time().timeScale(), 1.0f);
}

// SocialAnalytics.LogEvent reaches the file with its value and parameters.
TEST_F(StartupAnalyticsTest, LogEventWritesTheNameValueAndParameters) {
    Start({.dataDir = data.path()});
    SocialAnalytics::instance()->LogEvent("level_done", 2.5f, {{"level", std::int64_t{3}}});
    std::ifstream in(data.path() / EventLog::kFileName);
    nlohmann::json last;
    // The start has already written its own events, so the loop runs to the end and keeps the last
    // line. 2.5 is exact in a float, so it can be compared with the double from the file without a
    // tolerance.
    for (std::string line; std::getline(in, line);) last = nlohmann::json::parse(line);
    EXPECT_EQ(last.at("event"), "level_done");
    EXPECT_EQ(last.at("value"), 2.5);
    EXPECT_EQ(last.at("params"), (nlohmann::json{{"level", 3}}));
}

}  // namespace
