// The ad service inside the engine: its callbacks reach components on the main thread in the
// input phase, a component gone before its callback is never reached, ads keep real time while
// the game is paused, and the installer reads the player's override.
#include <gtest/gtest.h>

#include "platform/ads/AdServiceSystem.h"
#include "platform/ads/AdTestSupport.h"
#include "platform/ads/LocalAdService.h"
#include "platform/core/Ref.h"
#include "support/TestWorld.h"

using namespace ps;

namespace {

const AdRequest kRequest{{std::string(AdRequest::kEmulator)}};

// Waits for an interstitial the way the ad controller will: the service's callback only posts;
// the posted action checks its Ref on the main thread.
class InterstitialWaiter : public Component {
public:
    void Watch(AdServiceSystem& ads, IInterstitialAd& ad) {
        ad.events().OnLoaded.Subscribe([post = ads.poster(), self = Ref<InterstitialWaiter>(this)] {
            post.Post([self] {
                if (auto* me = self.get()) me->loadedInFrame = me->engine().time().frameCount();
            });
        });
    }
    void onTick() override {
        if (loadedInFrame && !tickSawIt) tickSawIt = engine().time().frameCount();
    }
    std::uint64_t loadedInFrame = 0;
    std::uint64_t tickSawIt = 0;
};

class AdServiceSystemTest : public testing::Test {
protected:
    AdServiceSystemTest() {
        AdSettings s = test::AdRig::Quick();
        s.loadLatency = 0.5;  // 30 frames
        auto clock = std::make_shared<AdClock>();
        ads = &world.engine().AddSystem<AdServiceSystem>(
            std::make_unique<LocalAdService>(s, 1, clock), clock);
    }
    test::TestWorld world;
    AdServiceSystem* ads = nullptr;
};

TEST_F(AdServiceSystemTest, ACallbackRunsOnTheMainThreadBeforeThatFramesTick) {
    auto& waiter = world.Add<InterstitialWaiter>("Waiter");
    auto ad = ads->service().CreateInterstitial("u");
    world.Step(1);
    waiter.Watch(*ads, *ad);
    ad->Load(kRequest);
    world.Step(29);
    EXPECT_EQ(waiter.loadedInFrame, 0u);
    world.Step(2);
    EXPECT_NE(waiter.loadedInFrame, 0u);
    EXPECT_EQ(waiter.tickSawIt, waiter.loadedInFrame);
}

TEST_F(AdServiceSystemTest, AComponentGoneBeforeItsCallbackIsNeverReached) {
    auto& waiter = world.Add<InterstitialWaiter>("Waiter");
    auto ad = ads->service().CreateInterstitial("u");
    waiter.Watch(*ads, *ad);
    ad->Load(kRequest);
    world.engine().Destroy(waiter.object());
    world.Step(40);  // the action runs against a freed component only if its Ref check fails
    EXPECT_TRUE(ad->IsLoaded());
    EXPECT_EQ(ads->mailbox().pending(), 0u);
}

TEST_F(AdServiceSystemTest, AdsRunOnRealTimeWhileTheGameIsPaused) {
    auto ad = ads->service().CreateInterstitial("u");
    world.engine().time().SetTimeScale(0.0f);
    ad->Load(kRequest);
    world.StepSeconds(0.55);
    EXPECT_TRUE(ad->IsLoaded());
    ad->Show();
    world.StepSeconds(1.0);
    ASSERT_TRUE(ads->service().FullScreen());
    EXPECT_NEAR(ads->service().FullScreen()->remaining, 4.0, 0.05);
}

TEST(AdServiceSystemInstall, ThePlayersOverrideApplies) {
    test::TestWorld world;
    std::filesystem::create_directories(world.assets().path() / "settings");
    std::filesystem::copy_file(std::filesystem::path(PROPSTORM_ASSET_DIR) / "settings" / "ads.json",
                               world.assets().path() / "settings" / "ads.json");
    test::TempDir data;
    data.Write("ads.json", R"({"showLength": 2})");
    auto& ads = AdServiceSystem::InstallLocal(world.engine(), data.path(), 5);
    auto& local = dynamic_cast<LocalAdService&>(ads.service());
    EXPECT_DOUBLE_EQ(local.settings().showLength, 2.0);
    EXPECT_DOUBLE_EQ(local.settings().loadLatency, 1.5);  // shipped
}

}  // namespace
