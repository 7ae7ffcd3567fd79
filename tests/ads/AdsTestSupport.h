// Shared world for the ad controller's tests: every game type registered, the UI on a
// 1080x1920 screen at 420 dpi, a small text resource, and the local ad service installed on its
// own clock, which the engine moves with its real time every frame (so stepping the world drives
// the service). The controller sits in a "Loading" scene (with its placeholder panel); the
// "Game" scene holds the rewarded-ads component, a toast strip and the bottom strip.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdsController.h"
#include "ads/BannerStrip.h"
#include "ads/FakeAdsPanel.h"
#include "ads/RewardedAds.h"
#include "game/RegisterGameTypes.h"
#include "persistence/StaticData.h"
#include "platform/ads/AdServiceSystem.h"
#include "platform/ads/AdTestSupport.h"
#include "platform/ads/LocalAdService.h"
#include "platform/core/Device.h"
#include "platform/services/PlatformServices.h"
#include "platform/ui/Ui.h"
#include "support/LogCapture.h"
#include "support/TestWorld.h"
#include "ui/CustomToast.h"

namespace ps::test {

inline const char* kAdTexts = R"(<Localization>
  <ad_skipped EN="Watch to the end for the reward" RU="Досмотрите до конца" CN="看完才有奖励" JP="最後まで見てください" DE="Bis zum Ende ansehen" PT="Assista até o fim"/>
  <ad_error EN="No video right now" RU="Видео нет" CN="暂无视频" JP="動画がありません" DE="Kein Video" PT="Sem vídeo"/>
</Localization>)";

using Json = nlohmann::json;

class AdsWorld {
public:
    explicit AdsWorld(AdSettings settings = AdRig::Quick(), bool withService = true) {
        RegisterGameTypes();
        Device::SetScreen(1080, 1920, 420);
        Device::SetLanguageOverride("en");
        Ui::Install(world.engine());
        world.assets().Write("Localization.xml", kAdTexts);
        if (withService) {
            clock = std::make_shared<AdClock>();
            ads = &world.engine().AddSystem<AdServiceSystem>(
                std::make_unique<LocalAdService>(std::move(settings), 3, clock), clock);
        }
    }
    ~AdsWorld() { Device::Reset(); }

    // The controller's entry as the scenes have it, with `fields` on top.
    static Json Controller(const Json& fields = Json::object()) {
        Json c = {{"type", "AdsController"},     {"needAppId", true},
                  {"needRewardId", true},        {"appIdAndroid", "app"},
                  {"bannerIdAndroid", "banner"}, {"interIdAndroid", "inter"},
                  {"startIdAndroid", "start"},   {"rewardIdAndroid", "reward"}};
        c.update(fields);
        return c;
    }
    static Json Button(const std::string& id) {
        return {{"id", id},
                {"name", id},
                {"components",
                 Json::array(
                     {{{"type", "RectTransform"}}, {{"type", "Image"}}, {{"type", "Button"}}})}};
    }
    // The loading scene: the controller with its "AdCanvas" child (inactive) and its panel.
    static std::string LoadingScene(const Json& fields = Json::object()) {
        Json canvas = {
            {"name", "AdCanvas"},
            {"active", false},
            {"components", Json::array({{{"type", "RectTransform"}},
                                        {{"type", "Canvas"}, {"sortOrder", 100}},
                                        {{"type", "FakeAdsPanel"},
                                         {"CancelButton", "cancel"},
                                         {"SkippButton", "skip"},
                                         {"CloseButton", "close"},
                                         {"fakeAdevertText", "message"}}})},
            {"children", Json::array({Button("close"),
                                      Button("skip"),
                                      Button("cancel"),
                                      {{"id", "message"},
                                       {"name", "Message"},
                                       {"components", Json::array({{{"type", "RectTransform"}},
                                                                   {{"type", "Label"}}})}}})}};
        Json ads = {{"name", "Ads"},
                    {"components", Json::array({Controller(fields)})},
                    {"children", Json::array({canvas})}};
        return Json{{"objects", Json::array({ads})}}.dump();
    }
    // The game scene: rewarded ads, a toast strip and the bottom strip under one canvas.
    static std::string GameScene(const Json& rewarded = Json::object()) {
        Json r = {{"type", "RewardedAds"}, {"msgSkipped", "ad_skipped"}, {"msgError", "ad_error"}};
        r.update(rewarded);
        Json toast = {
            {"id", "toast"},
            {"name", "Toast"},
            {"components",
             Json::array(
                 {{{"type", "RectTransform"}},
                  {{"type", "UiGroup"}},
                  {{"type", "CustomToast"}, {"canvasGroup", "toast"}, {"text", "toast_text"}}})},
            {"children", Json::array({{{"id", "toast_text"},
                                       {"name", "Text"},
                                       {"components", Json::array({{{"type", "RectTransform"}},
                                                                   {{"type", "Label"}}})}}})}};
        Json strip = {
            {"id", "strip"},
            {"name", "BottomStrip"},
            {"components", Json::array({{{"type", "RectTransform"},
                                         {"anchorMin", {0, 0}},
                                         {"anchorMax", {1, 0}},
                                         {"pivot", {0.5, 0}},
                                         {"sizeDelta", {0, 0}}},
                                        {{"type", "Image"}},
                                        {{"type", "Bottom"}, {"_bannerBack", "strip"}}})}};
        Json ui = {{"name", "Ui"},
                   {"components", Json::array({{{"type", "RectTransform"}}, {{"type", "Canvas"}}})},
                   {"children", Json::array({toast, strip})}};
        Json rewardedObject = {{"name", "Rewarded"}, {"components", Json::array({r})}};
        return Json{{"objects", Json::array({ui, rewardedObject})}}.dump();
    }

    // Loads the loading scene (the controller begins), then the game scene, and lets the ads
    // load (1 s on the quick settings) — 1.2 s in all.
    void Start(const Json& controller = Json::object(), const Json& rewarded = Json::object()) {
        world.LoadScene("Loading", LoadingScene(controller));
        world.LoadScene("Game", GameScene(rewarded));
        world.StepSeconds(1.2);
    }
    void ReloadGame() {
        world.engine().LoadScene("Game");
        world.Step();
    }

    AdsController& controller() { return *AdsController::Instance(); }
    RewardedAds& rewarded() { return *RewardedAds::Instance(); }
    Bottom& strip() { return *world.engine().FindFirst<Bottom>(); }
    FakeAdsPanel& panel() { return *world.engine().FindFirst<FakeAdsPanel>(true); }
    SceneObject& adCanvas() { return *controller().adCanvasGO.get(); }
    std::string toastText() {
        CustomToast* toast = world.engine().FindFirst<CustomToast>();
        return toast && toast->text ? toast->text->text : "";
    }
    LocalAdService& service() { return dynamic_cast<LocalAdService&>(ads->service()); }
    double gameTime() { return world.engine().time().time(); }
    // Steps frames until the game clock reaches `t`.
    void StepToGameTime(double t) {
        while (gameTime() < t - 1e-9) world.Step();
    }

    // What a rewarded-video caller heard, in order.
    struct Heard {
        std::vector<std::string> lines;
        RewardedAds::ResultAction any() {
            return [this](ShowResult r) {
                static const char* names[] = {"any:Failed", "any:Skipped", "any:Finished"};
                lines.push_back(names[static_cast<int>(r)]);
            };
        }
        RewardedAds::Action say(std::string what) {
            return [this, what] { lines.push_back(what); };
        }
    };
    void Ask(Heard& heard) {
        rewarded().ShowRewardedVideo(heard.any(), heard.say("success"), heard.say("failed"),
                                     heard.say("skipped"));
    }

    TestWorld world;
    std::shared_ptr<AdClock> clock;
    AdServiceSystem* ads = nullptr;
};

using Lines = std::vector<std::string>;

// How many of the controller's ad reports named `event` the log caught, with `params` (as
// "key=value", space-separated) at the end of the line when given.
inline int AdReports(const LogCapture& log, const std::string& event,
                     const std::string& params = "") {
    const std::string head = "info: ADS report: " + event;
    int n = 0;
    for (const std::string& line : log.Lines()) {
        if (line.rfind(head, 0) != 0) continue;
        const std::string rest = line.substr(head.size());
        if (params.empty() ? (rest.empty() || rest[0] == ' ') : rest == " " + params) ++n;
    }
    return n;
}

}  // namespace ps::test
