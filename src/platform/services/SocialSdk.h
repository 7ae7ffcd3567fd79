// Social network SDK: what the game asks of a social package. Init starts an asynchronous
// initialisation; its init-complete callback and every hide-game callback run on the main
// thread, from the services' mailbox (phase 3 of the frame). The hide-game callback receives
// whether the game is shown; the front end drives it through SetGameShown when the window is
// minimised or hidden and when it comes back. Main thread only (the SDK's own worker aside).
//
// LocalSocialSdk is the desktop SDK: initialisation runs on a worker and needs an app id
// (empty: it fails); activations ("activate_app") and app events (their own name, with
// "value" when given) go to the EventLog (analytics.jsonl). Before initialisation both are
// ignored, as a real SDK would refuse them.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/services/EventLog.h"
#include "platform/services/MainThreadMailbox.h"

namespace ps {

class ISocialSdk {
public:
    using InitCallback = std::function<void()>;
    using HideGameCallback = std::function<void(bool isGameShown)>;

    virtual ~ISocialSdk() = default;
    virtual bool IsInitialized() const = 0;
    // Starts initialising; `initComplete` follows once it has succeeded or failed (read
    // IsInitialized there). `hideGame` is kept and called whenever the game is hidden or shown,
    // and right after `initComplete` when the game is hidden at that moment.
    virtual void Init(InitCallback initComplete, HideGameCallback hideGame) = 0;
    // Reports that the app was activated (opened or brought back).
    virtual void ActivateApp() = 0;
    virtual void LogAppEvent(std::string_view name, std::optional<float> value,
                             const EventParams& params) = 0;
    // The front end: the window was hidden (minimised) or shown again. Repeats change nothing.
    virtual void SetGameShown(bool shown) = 0;
};

struct LocalSocialSdkOptions {
    std::string appId = "propstorm";  // an empty id makes initialisation fail
};

class LocalSocialSdk final : public ISocialSdk {
public:
    static constexpr const char* kActivateEvent = "activate_app";
    using Options = LocalSocialSdkOptions;

    LocalSocialSdk(std::shared_ptr<EventLog> events, MainThreadMailbox& mailbox,
                   Options options = {});
    // Waits for a running initialisation (its callback is then dropped).
    ~LocalSocialSdk() override;

    bool IsInitialized() const override { return initialized_; }
    void Init(InitCallback initComplete, HideGameCallback hideGame) override;
    void ActivateApp() override;
    void LogAppEvent(std::string_view name, std::optional<float> value,
                     const EventParams& params) override;
    void SetGameShown(bool shown) override;

    bool gameShown() const { return shown_; }

private:
    std::shared_ptr<EventLog> events_;
    MainThreadMailbox& mailbox_;
    Options options_;
    std::thread worker_;
    HideGameCallback hideGame_;
    bool initialized_ = false;  // main thread: set when the init-complete callback is delivered
    bool shown_ = true;
};

}  // namespace ps
