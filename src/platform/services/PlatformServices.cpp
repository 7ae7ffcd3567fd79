#include "platform/services/PlatformServices.h"

#include "platform/ads/AdServiceSystem.h"
#include "platform/audio/SoundSystem.h"
#include "platform/scene/Engine.h"

namespace ps {

PlatformServices::State::State(const Config& config)
    : events(std::make_shared<EventLog>(config.dataDir)),
      device(std::make_unique<DesktopDeviceServices>()),
      analytics(std::make_unique<LocalAnalytics>(events, config.dataDir, config.analytics)),
      social(std::make_unique<LocalSocialSdk>(events, mailbox, config.social)) {}

// The services go before the mailbox and the log their workers write to.
PlatformServices::State::~State() {
    social.reset();
    analytics.reset();
}

PlatformServices::PlatformServices(Engine& engine, Config config)
    : engine_(engine), state_(std::make_unique<State>(config)) {}

PlatformServices::~PlatformServices() = default;

PlatformServices& PlatformServices::Install(Engine& engine, Config config) {
    if (PlatformServices* installed = engine.GetSystem<PlatformServices>()) {
        installed->state_.reset();
        installed->state_ = std::make_unique<State>(config);
        installed->pausedBy_ = 0;
        return *installed;
    }
    return engine.AddSystem<PlatformServices>(engine, std::move(config));
}

PlatformServices& PlatformServices::Of(Engine& engine) {
    if (PlatformServices* installed = engine.GetSystem<PlatformServices>()) return *installed;
    return engine.AddSystem<PlatformServices>(engine, Config{});
}

void PlatformServices::SetPaused(PauseReason reason, bool paused) {
    const bool wasShown = gameShown();
    pausedBy_ =
        static_cast<std::uint8_t>(paused ? (pausedBy_ | Bit(reason)) : (pausedBy_ & ~Bit(reason)));
    const bool shown = gameShown();
    if (shown == wasShown) return;
    // Sound follows at the same point of the frame as the SDK's callback.
    state_->mailbox.Post([this, shown] {
        if (shown)
            SoundOf(engine_).ResumeAll();
        else
            SoundOf(engine_).PauseAll();
    });
    state_->social->SetGameShown(shown);
}

void PlatformServices::Input(Engine& engine) {
    // A full-screen ad covers the game as an ad's activity covers an app on a phone, and pauses
    // it the same way; what changes here is drained at once.
    if (AdServiceSystem* ads = engine.GetSystem<AdServiceSystem>())
        SetPaused(PauseReason::FullScreenAd, ads->service().FullScreen().has_value());
    state_->mailbox.Drain();
}

}  // namespace ps
