// PlatformServices: the outside services of one engine — analytics, the social SDK and the
// device calls — and the mailbox through which they reach the main thread. It is a frame
// system: in phase 3 ("Input") of every frame it drains the mailbox, so SDK callbacks and the
// window's hidden/shown changes run at that point, before the fixed steps and onTick.
//
// It also keeps the app's pause, as a phone's lifecycle does: the game stands still (every sound
// paused, and the social SDK's hide-game callback told, which sets the game time scale to 0)
// while any reason holds — the window minimised or hidden, a full-screen ad covering the game, or
// the game's placeholder panel for an ad — and goes on when the last reason goes. Each frame before
// the drain it asks the engine's ad service (if installed) whether an interstitial or rewarded
// video is on screen.
//
// Life cycle: the program installs it once at start-up with the data directory (GameStart);
// a test installs its own with a data directory and failures of its choice. Components reach it
// through PlatformServices::Of(engine), which installs in-memory services (events kept in
// memory, every dependency available) when nothing was installed; that first call adds a frame
// system, so it belongs in a component hook, not inside another frame system's phase (a UI
// click handler). Main thread only, except
// what the members' own headers allow.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/scene/FrameSystem.h"
#include "platform/services/Analytics.h"
#include "platform/services/DeviceServices.h"
#include "platform/services/EventLog.h"
#include "platform/services/MainThreadMailbox.h"
#include "platform/services/SocialSdk.h"

namespace ps {

// Why the game is paused; several may hold at once.
enum class PauseReason : std::uint8_t {
    WindowHidden = 1 << 0,   // the front end: minimised or hidden
    FullScreenAd = 1 << 1,   // an interstitial or rewarded video is on screen
    AdPlaceholder = 1 << 2,  // the game's debug placeholder panel for an ad is up
};

class PlatformServices final : public FrameSystem {
public:
    struct Config {
        std::filesystem::path dataDir;  // analytics.jsonl goes here; "" keeps events in memory
        LocalAnalytics::Options analytics;
        LocalSocialSdk::Options social;
    };

    // Installs the engine's services, or replaces those installed (their work is waited for and
    // their undelivered callbacks dropped).
    static PlatformServices& Install(Engine& engine, Config config);
    // The engine's services; in-memory ones are installed when there are none yet.
    static PlatformServices& Of(Engine& engine);

    explicit PlatformServices(Engine& engine, Config config);
    ~PlatformServices() override;

    IAnalytics& analytics() { return *state_->analytics; }
    ISocialSdk& social() { return *state_->social; }
    IDeviceServices& device() { return *state_->device; }
    EventLog& events() { return *state_->events; }
    MainThreadMailbox& mailbox() { return state_->mailbox; }

    // Sets or clears one reason to pause. When the game goes from shown to paused (the first
    // reason) or back (the last one cleared), every sound is paused or resumed from the next
    // drain on, and the social SDK tells the game through its hide-game callback. Repeats, and
    // a second reason while paused, change nothing.
    void SetPaused(PauseReason reason, bool paused);
    bool IsPaused(PauseReason reason) const { return (pausedBy_ & Bit(reason)) != 0; }
    // No reason holds.
    bool gameShown() const { return pausedBy_ == 0; }
    // The front end: the window was minimised or hidden (false), or restored or shown (true).
    void SetGameShown(bool shown) { SetPaused(PauseReason::WindowHidden, !shown); }

    void Input(Engine& engine) override;

private:
    struct State {
        explicit State(const Config& config);
        ~State();
        MainThreadMailbox mailbox;  // first in, last out: the workers post into it
        std::shared_ptr<EventLog> events;
        std::unique_ptr<IDeviceServices> device;
        std::unique_ptr<IAnalytics> analytics;
        std::unique_ptr<ISocialSdk> social;
    };

    static std::uint8_t Bit(PauseReason reason) { return static_cast<std::uint8_t>(reason); }

    Engine& engine_;
    std::unique_ptr<State> state_;
    std::uint8_t pausedBy_ = 0;  // PauseReason bits
};

}  // namespace ps
