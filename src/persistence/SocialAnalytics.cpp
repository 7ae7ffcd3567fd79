/*
 * Keeps one component as the shared instance and reports the app activation through it. onCreate
 * settles which component stays, and onBegin relies on that decision. If the SDK is already
 * initialised the activation is sent directly; otherwise Init is started and InitCallback sends it
 * later.
 */
#include "persistence/SocialAnalytics.h"

#include "platform/core/Log.h"
#include "platform/core/StaticState.h"
#include "platform/scene/Engine.h"
#include "platform/services/PlatformServices.h"

namespace ps {

struct SocialAnalyticsReset {
    // A reference left over here would make the next component that is created take itself for a
    // duplicate.
    static void Reset() { SocialAnalytics::_instance.reset(); }
};

namespace {
const bool registered = StaticState::Register([] { SocialAnalyticsReset::Reset(); });
}

void SocialAnalytics::onCreate() {
    (void)registered;
    if (SocialAnalytics* existing = _instance.get(); existing && existing != this) {
        // Gone at once: switched off now (nothing else on it begins), freed at the frame's end.
        duplicate_ = true;
        object().SetActive(false);
        engine().Destroy(object());
        return;
    }
    engine().KeepAcrossLoads(object());
    _instance = this;
}

void SocialAnalytics::onBegin() {
    // A duplicate must not report a second activation.
    if (duplicate_) return;
    ISocialSdk& sdk = PlatformServices::Of(engine()).social();
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
        return;
    }
    // The callbacks come later, from the mailbox: they reach this component only while it lives.
    Ref<SocialAnalytics> self(this);
    sdk.Init(
        [self] {
            if (self) self->InitCallback();
        },
        [self](bool isGameShown) {
            if (self) self->OnHideGame(isGameShown);
        });
}

void SocialAnalytics::onDestroyed() {
    // A duplicate is destroyed too, and must leave the reference to the surviving instance alone.
    if (_instance == this) _instance.reset();
}

void SocialAnalytics::InitCallback() {
    ISocialSdk& sdk = PlatformServices::Of(engine()).social();
    // The callback carries no result, so the SDK is asked again whether initialisation succeeded.
    if (sdk.IsInitialized())
        sdk.ActivateApp();
    else
        log::Info("{}", INIT_FAILED);
}

void SocialAnalytics::OnHideGame(bool isGameShown) {
    engine().time().SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

void SocialAnalytics::LogEvent(const std::string& description, float value,
                               const EventParams& dictionary) {
    PlatformServices::Of(engine()).social().LogAppEvent(description, value, dictionary);
}

}  // namespace ps
