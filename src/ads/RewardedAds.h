// RewardedAds: how a feature offers a rewarded video. One request at a time; the result reaches
// the caller on the main loop as success, failure or skip, with a localized toast for failures
// (msgError) and skips (msgSkipped) when those keys are set. In debug mode the placeholder panel
// stands in for the video and its buttons run the caller's actions directly. Instance() is the
// first RewardedAds in the loaded scenes, looked up on first use and again once it is gone.
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ads/AdsCase.h"
#include "ads/ShowResult.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class RewardedAds : public Component {
public:
    using Action = std::function<void()>;
    using ResultAction = std::function<void(ShowResult)>;

    static constexpr const char* PLACEMENT_ID = "rewardedVideo";
    static constexpr float REQUEST_PERIOD = 0.2f;
    static constexpr float REQUEST_TIME_LIMIT = 1.0f;

    // Configuration (scene data).
    bool _isDebug = false;
    std::vector<AdsCaseSetup> caseSettings;  // [Limit: at most 64]
    std::string msgSkipped;                  // text key of the skip toast; empty: none
    std::string msgError;                    // text key of the failure toast; empty: none

    bool videoIsRequested = false;  // a real video was asked for, its result not back yet

    static RewardedAds* Instance();

    // Offers a video; every action is optional. A second call while one is pending is ignored.
    void ShowRewardedVideo(ResultAction onAnyResult, Action onSuccess, Action onFailed,
                           Action onSkipped);
    // ShowRewardedVideo(onAnyResult, onSuccess) when the user agreed; otherwise nothing.
    void DirectCall(AdsCase adsCase, ResultAction onAnyResult, Action onSuccess, bool userAgreed);
    // Looks the case's setting up; the game has no dialog for it.
    void ShowDialog(AdsCase adsCase, Action onSuccess, const std::string& message);

    static void ResetForTests();
    static void Reflect(TypeBuilder<RewardedAds>& t);

private:
    static inline Ref<RewardedAds> m_instance;
};

}  // namespace ps
