/*
 * Creates the engine's sound manager on first request, lets it be replaced, and advances it once
 * per frame.
 */
#include "platform/audio/SoundSystem.h"

#include "platform/scene/Engine.h"

namespace ps {

SoundSystem::SoundSystem()
    : manager_(std::make_unique<SoundManager>(SoundManagerOptions{.forceSilent = true})) {}

SoundSystem& SoundSystem::Of(Engine& engine) {
    if (auto* system = engine.GetSystem<SoundSystem>()) return *system;
    return engine.AddSystem<SoundSystem>();
}

void SoundSystem::Set(std::unique_ptr<SoundManager> manager) {
    // Ignoring null keeps manager_ always dereferenceable; references obtained earlier from
    // manager() dangle after a swap.
    if (manager) manager_ = std::move(manager);
}

void SoundSystem::AfterDestroys(Engine& engine) {
    manager_->Update(engine.time().unscaledDeltaTime());
}

}  // namespace ps
