#include "platform/services/SocialSdk.h"

#include "platform/core/Log.h"

namespace ps {

LocalSocialSdk::LocalSocialSdk(std::shared_ptr<EventLog> events, MainThreadMailbox& mailbox,
                               Options options)
    : events_(std::move(events)), mailbox_(mailbox), options_(std::move(options)) {}

LocalSocialSdk::~LocalSocialSdk() {
    if (worker_.joinable()) worker_.join();
}

void LocalSocialSdk::Init(InitCallback initComplete, HideGameCallback hideGame) {
    hideGame_ = std::move(hideGame);
    if (worker_.joinable()) worker_.join();
    mailbox_.Expect();
    // The worker only reads the options it was given; the result reaches the main thread
    // through the mailbox, which also flips the initialised flag there.
    worker_ = std::thread([this, appId = options_.appId, done = std::move(initComplete)] {
        const bool ok = !appId.empty();
        if (!ok) log::Debug("social SDK: no app id configured");
        mailbox_.Post(
            [this, ok, done] {
                initialized_ = initialized_ || ok;
                if (done) done();
                // A window hidden before the SDK was started is told now.
                if (!shown_ && hideGame_) hideGame_(false);
            },
            true);
    });
}

void LocalSocialSdk::ActivateApp() {
    if (!initialized_) {
        log::Debug("social SDK: activation reported before initialisation; ignored");
        return;
    }
    events_->Append(kActivateEvent, {});
}

void LocalSocialSdk::LogAppEvent(std::string_view name, std::optional<float> value,
                                 const EventParams& params) {
    if (!initialized_) {
        log::Debug("social SDK: event '{}' before initialisation; ignored", name);
        return;
    }
    const double v = value ? static_cast<double>(*value) : 0.0;
    events_->Append(std::string(name), params, value ? &v : nullptr);
}

void LocalSocialSdk::SetGameShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    if (!hideGame_) return;
    mailbox_.Post([callback = hideGame_, shown] { callback(shown); });
}

}  // namespace ps
