#include "platform/services/PlatformServices.h"

#include "platform/audio/SoundManager.h"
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
        installed->shown_ = true;
        return *installed;
    }
    return engine.AddSystem<PlatformServices>(engine, std::move(config));
}

PlatformServices& PlatformServices::Of(Engine& engine) {
    if (PlatformServices* installed = engine.GetSystem<PlatformServices>()) return *installed;
    return engine.AddSystem<PlatformServices>(engine, Config{});
}

void PlatformServices::SetGameShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    // Sound follows at the same point of the frame as the SDK's callback.
    state_->mailbox.Post([this, shown] {
        if (shown)
            engine_.sound().ResumeAll();
        else
            engine_.sound().PauseAll();
    });
    state_->social->SetGameShown(shown);
}

void PlatformServices::Input(Engine&) {
    state_->mailbox.Drain();
}

}  // namespace ps
