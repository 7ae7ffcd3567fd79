/*
 * Runs a rewarded video for a caller and routes its outcome to the caller's actions. DirectCall
 * leads to ShowRewardedVideo, which opens the placeholder panel in debug mode and otherwise gives
 * the controller's RewardAdsOperator a single handler. That handler frees videoIsRequested,
 * reports the result and then runs the actions.
 */
#include "ads/RewardedAds.h"

#include <algorithm>

#include "ads/AdsController.h"
#include "localization/QvLocalizationManager.h"
#include "platform/core/Log.h"
#include "platform/core/StaticState.h"
#include "platform/scene/Engine.h"
#include "ui/ToastMessage.h"

namespace ps {

namespace {

const bool registered = StaticState::Register([] { RewardedAds::ResetForTests(); });

void Toast(const std::string& key) {
    // An empty key means no message, so a scene can leave either toast out.
    if (key.empty()) return;
    QvTools::QvLocalizationManager* texts = QvTools::QvLocalizationManager::Instance();
    if (texts) ToastMessage::ShowCustom(std::string(texts->GetLocalText(key)));
}

const char* ReportName(ShowResult result) {
    switch (result) {
        case ShowResult::Finished:
            return "ad_rewarded_finished";
        case ShowResult::Skipped:
            return "ad_rewarded_skipped";
        // Failed leaves the switch for the shared return, which also covers a value outside the
        // enum.
        case ShowResult::Failed:
            break;
    }
    return "ad_rewarded_failed";
}

}  // namespace

void RewardedAds::Reflect(TypeBuilder<RewardedAds>& t) {
    t.Field("_isDebug", &RewardedAds::_isDebug);
    t.Field("caseSettings", &RewardedAds::caseSettings).AtMostItems(64);
    t.Field("msgSkipped", &RewardedAds::msgSkipped);
    t.Field("msgError", &RewardedAds::msgError);
}

void RewardedAds::ResetForTests() {
    m_instance.reset();
}

RewardedAds* RewardedAds::Instance() {
    (void)registered;
    // A cached component that has been destroyed reads as null, so the search runs again. A failed
    // search is not remembered either, and the next call repeats it.
    if (RewardedAds* found = m_instance.get()) return found;
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    m_instance = engine->FindFirst<RewardedAds>();
    return m_instance.get();
}

void RewardedAds::ShowRewardedVideo(ResultAction onAnyResult, Action onSuccess, Action onFailed,
                                    Action onSkipped) {
    if (_isDebug) {
        if (AdsController* ads = AdsController::Instance()) {
            // The panel's cancel slot gets onFailed and its skip slot onSkipped. DirectCall passes
            // null for both, so its panel shows neither button.
            ads->ShowFakeAd("Incentivized", std::move(onSuccess), std::move(onFailed),
                            std::move(onSkipped));
        } else {
            log::Error("ADS: no ad controller; the rewarded video fails");
            if (onFailed) onFailed();
        }
        return;
    }
    if (videoIsRequested) return;  // one video at a time
    videoIsRequested = true;
    // The result may come after this component is gone (its scene unloaded): the caller's
    // actions still run once, and hold what they need by Ref themselves.
    auto handler = [self = Ref<RewardedAds>(this), onAnyResult = std::move(onAnyResult),
                    onSuccess = std::move(onSuccess), onFailed = std::move(onFailed),
                    onSkipped = std::move(onSkipped), msgError = msgError,
                    msgSkipped = msgSkipped](ShowResult result) {
        // Cleared before the caller's actions run, so that one of them can request the next video
        // straight away.
        if (RewardedAds* me = self.get()) me->videoIsRequested = false;
        AdsController::ReportAd(ReportName(result));
        // Runs ahead of the specific action; DoubleCoinsOffer thus drops its pending state before
        // the payment marks it granted.
        if (onAnyResult) onAnyResult(result);
        switch (result) {
            case ShowResult::Failed:
                // The key is the handler's own copy, so the toast does not need the component to
                // be alive.
                Toast(msgError);
                if (onFailed) onFailed();
                break;
            case ShowResult::Skipped:
                Toast(msgSkipped);
                if (onSkipped) onSkipped();
                break;
            case ShowResult::Finished:
                if (onSuccess) onSuccess();
                break;
        }
    };
    AdsController* ads = AdsController::Instance();
    // The handler is passed as a copyable value, not moved, because the next line may still need
    // it.
    const bool started = ads && ads->RewardAdsOperator && ads->RewardAdsOperator(handler);
    // With no controller, no operator or no video started, the caller hears Failed before
    // ShowRewardedVideo returns.
    if (!started) handler(ShowResult::Failed);
}

// The case value is ignored, and without the user's consent nothing runs, not even onAnyResult.
// Failure and skipping reach the caller through onAnyResult alone, since their own actions are
// null.
void RewardedAds::DirectCall(AdsCase, ResultAction onAnyResult, Action onSuccess, bool userAgreed) {
    if (userAgreed)
        ShowRewardedVideo(std::move(onAnyResult), std::move(onSuccess), nullptr, nullptr);
}

void RewardedAds::ShowDialog(AdsCase adsCase, Action, const std::string&) {
    const auto it = std::find_if(caseSettings.begin(), caseSettings.end(),
                                 [&](const AdsCaseSetup& s) { return s.id == adsCase; });
    (void)it;  // no confirmation dialog exists in the game
}

}  // namespace ps
