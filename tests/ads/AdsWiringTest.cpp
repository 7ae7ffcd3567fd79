// Where the game asks for ads: the start interstitial from the round controller, the popups'
// interstitial before the next scene, and the win popup's double-coins offer.
#include "ads/AdsController.h"
#include "ads/AdsTestSupport.h"
#include "ads/BannerStrip.h"
#include "ads/DoubleCoinsOffer.h"
#include "ads/FakeAdsPanel.h"
#include "ads/RewardedAds.h"
#include "persistence/GameKeys.h"
#include "persistence/StaticData.h"
#include "platform/ads/AdServiceSystem.h"
#include "platform/core/Device.h"
#include "platform/ads/AdTestSupport.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/services/PlatformServices.h"
#include "platform/ui/RectTransform.h"
#include "round/RoundTestSupport.h"

namespace ps {
namespace {

// The game scene of the round tests with the controller, a rewarded-ads component and a
// double-coins button; the controller is kept across the reloads (each reload's copy destroys
// itself).
constexpr const char* kAdObjects = R"(
  {"name": "Ads", "components": [{"type": "AdsController", "needRewardId": true,
     "interIdAndroid": "inter", "startIdAndroid": "start", "bannerIdAndroid": "banner",
     "rewardIdAndroid": "reward"}]},
  {"name": "Rewarded", "components": [{"type": "RewardedAds"}]},
  {"id": "double", "name": "DoubleCoins", "components": [{"type": "RectTransform"},
     {"type": "Image"}, {"type": "Button"}, {"type": "DoubleCoinsOffer", "_button": "double"}]},
)";

class AdsRoundWorld : public test::RoundWorld {
public:
    AdsRoundWorld() {
        auto clock = std::make_shared<AdClock>();
        ads = &world.engine().AddSystem<AdServiceSystem>(
            std::make_unique<LocalAdService>(test::AdRig::Quick(), 5, clock), clock);
    }
    void LoadWithAds() {
        Load(3, "", kAdObjects);
        world.StepSeconds(1.2);  // the ads load
    }
    AdsController& controller() { return *AdsController::Instance(); }
    int Reported(const std::string& event, const std::string& placement) {
        return test::AdReports(log, event, "placement=" + placement);
    }
    test::LogCapture log;
    AdServiceSystem* ads = nullptr;
};

// Never in the first game after installation; then once in the run, whatever the gap allows.
TEST(AdsWiringTest, TheStartInterstitialComesOncePerRunButNotOnTheFirstStart) {
    AdsRoundWorld r;
    r.LoadWithAds();
    EXPECT_FALSE(StaticData::FirstLoad());
    EXPECT_EQ(r.controller().lastShowingTime(), -std::numeric_limits<double>::infinity());
    EXPECT_FALSE(GameManager::startAdsShowed());

    r.Reload();
    r.world.Step();
    EXPECT_TRUE(GameManager::startAdsShowed());
    EXPECT_EQ(r.Reported("ad_interstitial_shown", "start"), 1);
    const double shown = r.controller().lastShowingTime();

    r.world.StepSeconds(25.0);
    r.Reload();
    r.world.Step();
    EXPECT_EQ(r.controller().lastShowingTime(), shown);
    EXPECT_EQ(r.Reported("ad_interstitial_shown", "start"), 1);
}

// A run that began as a fresh install: the first game has no start interstitial, its win popup
// shows a regular one, and the next game scene shows the start interstitial although the 20 s
// gap the popup's one started has not run out.
TEST(AdsWiringTest, AfterAFreshInstallTheNextGameShowsTheStartInterstitialDespiteTheGap) {
    AdsRoundWorld r;
    r.LoadWithAds();
    ASSERT_FALSE(StaticData::FirstLoad());
    EXPECT_EQ(r.Reported("ad_interstitial_shown", "start"), 0);
    SceneObject& o = r.world.Create("PopupButton");
    o.AddComponent<RectTransform>();
    Button& button = o.AddComponent<Button>();
    r.screen<WinPopup>()._next = &button;
    r.screen<WinPopup>().object().SetActive(true);
    r.world.Step();
    button.Click();
    const double popupAd = r.controller().lastShowingTime();
    r.world.Step(2);
    ASSERT_EQ(r.Reported("ad_interstitial_shown", "regular"), 1);
    r.ads->service().RequestClose();
    r.ThroughLoading();
    r.world.Step(2);
    EXPECT_LT(r.world.engine().time().time(), popupAd + AdsController::kShowGap);
    EXPECT_EQ(r.Reported("ad_interstitial_shown", "start"), 1);
    EXPECT_TRUE(GameManager::startAdsShowed());
}

// Each popup's button asks for an interstitial now, then goes on to the loading scene.
TEST(AdsWiringTest, ThePopupsAskForAnInterstitialBeforeTheNextScene) {
    for (const bool win : {true, false}) {
        SCOPED_TRACE(win ? "win" : "lose");
        AdsRoundWorld r;
        r.LoadWithAds();
        SceneObject& o = r.world.Create("PopupButton");
        o.AddComponent<RectTransform>();
        Button& button = o.AddComponent<Button>();
        GuiScreen* popup = nullptr;
        if (win) {
            popup = &r.screen<WinPopup>();
            r.screen<WinPopup>()._next = &button;
        } else {
            popup = &r.screen<LosePopup>();
            r.screen<LosePopup>()._restart = &button;
        }
        popup->object().SetActive(true);
        r.world.Step();
        button.Click();
        EXPECT_NEAR(r.controller().lastShowingTime(), r.world.engine().time().time(), 1e-9);
        r.world.Step(2);
        EXPECT_EQ(r.Reported("ad_interstitial_shown", "regular"), 1);
        EXPECT_EQ(r.world.engine().activeScene().name(), "Loading");
    }
}

// The coins of this round once more, stored; a skipped video pays nothing and the offer stays.
TEST(AdsWiringTest, TheDoubleCoinsOfferPaysTheRoundsCoinsOnceAfterAWatchedVideo) {
    AdsRoundWorld r;
    ASSERT_TRUE(r.world.engine().prefs().SetFloat(GameKeys::COINS, 7.0f));
    r.LoadWithAds();
    DoubleCoinsOffer& offer = *r.world.engine().FindFirst<DoubleCoinsOffer>();
    r.world.Step();
    EXPECT_FALSE(offer._button->interactable) << "no coins picked up yet";
    for (int n = 0; n < 3; ++n) r.player().OnPickupCoin.Raise();
    r.world.Step();
    ASSERT_TRUE(offer._button->interactable);

    offer._button->Click();
    r.world.StepSeconds(1.0);
    r.ads->service().RequestClose();
    r.world.StepSeconds(1.5);  // skipped; the next video loads
    EXPECT_EQ(StaticData::Money(), 10.0f);
    EXPECT_TRUE(offer.object().activeSelf());

    offer._button->Click();
    r.world.StepSeconds(6.0);
    EXPECT_EQ(StaticData::Money(), 13.0f);
    EXPECT_EQ(r.world.engine().prefs().GetFloat(GameKeys::COINS, 0.0f), 13.0f);
    EXPECT_TRUE(offer.granted());
    EXPECT_FALSE(offer.object().activeSelf());
    offer.Offer();
    r.world.StepSeconds(7.0);
    EXPECT_EQ(StaticData::Money(), 13.0f);
}

// The win popup's figure follows the offer: the round's coins, twice as many once the video paid.
TEST(AdsWiringTest, TheWinPopupShowsTheRoundsCoinsDoubledOnceTheVideoHasPaid) {
    AdsRoundWorld r;
    Device::SetLanguageOverride("en");  // after the world, which resets the device
    r.LoadWithAds();
    DoubleCoinsOffer& offer = *r.world.engine().FindFirst<DoubleCoinsOffer>();
    auto& popup = r.screen<test::CountingWinPopup>();
    popup._doubleCoins = &offer;
    r.world.StepSeconds(3.0);
    for (int n = 0; n < 3; ++n) r.player().OnPickupCoin.Raise();
    r.Score("You", 10);
    r.round().End();
    r.world.StepSeconds(2.1);
    ASSERT_EQ(popup.shows, 1);
    EXPECT_EQ(popup._coins->text, "Coins: +3");
    offer._button->Click();
    r.world.StepSeconds(6.0);
    ASSERT_TRUE(offer.granted());
    EXPECT_EQ(popup._coins->text, "Coins: +6");
}

// The shipped loading scene brings the controller (real videos on, debug off) with its panel;
// the game scene the rewarded-ads component, and the HUD the strip and the offer.
TEST(AdsWiringTest, TheShippedScenesCarryTheAdsSetUp) {
    test::FighterWorld f;
    f.world.engine().LoadScene("Loading");
    f.world.Step();
    ASSERT_FALSE(f.world.engine().fatalError()) << *f.world.engine().fatalError();
    AdsController* ads = AdsController::Instance();
    ASSERT_NE(ads, nullptr);
    EXPECT_FALSE(ads->_isDebug);
    EXPECT_TRUE(ads->needAppId);
    EXPECT_TRUE(ads->needRewardId);
    for (const std::string* id :
         {&ads->bannerIdAndroid, &ads->interIdAndroid, &ads->startIdAndroid, &ads->rewardIdAndroid})
        EXPECT_FALSE(id->empty());
    EXPECT_EQ(ads->rules.size(), 1u);
    ASSERT_NE(ads->fakeAdevert.get(), nullptr);
    EXPECT_FALSE(ads->adCanvasGO->activeSelf());
    EXPECT_TRUE(ads->fakeAdevert->CloseButton && ads->fakeAdevert->SkippButton &&
                ads->fakeAdevert->CancelButton && ads->fakeAdevert->fakeAdevertText);

    f.world.engine().LoadScene("Game");
    f.world.Step();
    ASSERT_FALSE(f.world.engine().fatalError()) << *f.world.engine().fatalError();
    EXPECT_EQ(AdsController::Instance(), ads) << "kept across the load";
    RewardedAds* rewarded = RewardedAds::Instance();
    ASSERT_NE(rewarded, nullptr);
    EXPECT_FALSE(rewarded->_isDebug);
    EXPECT_FALSE(rewarded->msgError.empty());
    EXPECT_FALSE(rewarded->msgSkipped.empty());
    EXPECT_NE(f.world.engine().FindFirst<Bottom>(true), nullptr);
    DoubleCoinsOffer* offer = f.world.engine().FindFirst<DoubleCoinsOffer>(true);
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->_button);
}

}  // namespace
}  // namespace ps
