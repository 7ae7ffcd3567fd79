/*
 * Builds the local ad service around a clock shared with the system, then drives both from the
 * engine's frames.
 */
#include "platform/ads/AdServiceSystem.h"

#include "platform/ads/LocalAdService.h"
#include "platform/scene/Engine.h"

namespace ps {

AdServiceSystem::AdServiceSystem(std::unique_ptr<IAdService> service,
                                 std::shared_ptr<AdClock> clock)
    : clock_(std::move(clock)), service_(std::move(service)) {}

AdServiceSystem::~AdServiceSystem() {
    service_.reset();  // joins the worker while the mailbox still takes posts
}

AdServiceSystem& AdServiceSystem::InstallLocal(Engine& engine, const std::filesystem::path& dataDir,
                                               std::uint64_t seed) {
    // An empty dataDir stays empty; joining it with the file name would look in the working
    // directory.
    const auto settings = AdSettings::Load(engine.assetRoot() / "settings" / "ads.json",
                                           dataDir.empty() ? dataDir : dataDir / "ads.json");
    auto clock = std::make_shared<AdClock>();
    // Set before the service exists, so that its first delays count from the engine's time.
    clock->Set(engine.time().realTime());
    return engine.AddSystem<AdServiceSystem>(
        std::make_unique<LocalAdService>(settings, seed, clock), clock);
}

void AdServiceSystem::Input(Engine& engine) {
    // The order matters: the new time makes callbacks due, Settle waits until they have posted,
    // and Drain runs those posts in this same frame.
    if (clock_) clock_->Set(engine.time().realTime());
    service_->Settle();
    mailbox_.Drain();
}

}  // namespace ps
