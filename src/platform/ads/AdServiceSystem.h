// AdServiceSystem: installs the ad service in the engine. It owns the service, the clock the
// local service runs on and the mailbox through which the service's callbacks reach the main
// thread, and each frame in the input phase (phase 3, docs/frame.md) it moves the clock to the
// engine's real time, lets the service deliver what fell due and drains the mailbox. So an ad
// callback posted during frame F runs in phase 3 of frame F or F+1 — before any onTick of that
// frame — and never on the service's thread.
//
// Typical use by the ad controller (main thread):
//   auto& ads = *engine.GetSystem<AdServiceSystem>();
//   ad->events().OnClosed.Subscribe([post = ads.poster(), self = Ref<MyController>(this)] {
//       post.Post([self] { if (auto* c = self.get()) c->HandleClosed(); });
//   });
// The callback (service thread) only posts; the action (main thread) checks its Ref.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/ads/AdClock.h"
#include "platform/ads/AdService.h"
#include "platform/core/Mailbox.h"
#include "platform/scene/FrameSystem.h"

namespace ps {

class AdServiceSystem final : public FrameSystem {
public:
    // `clock` is the one the service runs on, if it keeps none of its own (null: none).
    explicit AdServiceSystem(std::unique_ptr<IAdService> service,
                             std::shared_ptr<AdClock> clock = nullptr);
    ~AdServiceSystem() override;

    // Adds the local service to `engine`, configured from the engine's settings/ads.json and the
    // player's <dataDir>/ads.json (empty path: no override), seeded with `seed`.
    static AdServiceSystem& InstallLocal(Engine& engine, const std::filesystem::path& dataDir,
                                         std::uint64_t seed);

    IAdService& service() { return *service_; }
    Mailbox& mailbox() { return mailbox_; }
    Mailbox::Poster poster() const { return mailbox_.poster(); }

    void Input(Engine& engine) override;

private:
    Mailbox mailbox_;  // first in, last out: the service's worker stops before the box goes
    std::shared_ptr<AdClock> clock_;
    std::unique_ptr<IAdService> service_;
};

}  // namespace ps
