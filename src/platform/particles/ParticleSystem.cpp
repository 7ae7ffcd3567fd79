/*
 * Drives one simulation from component callbacks. Enabling builds it at most once and lists the
 * component with the runner, whose frame loop calls Advance; disabling clears it and leaves the
 * list. The simulation stays empty before the first enable and after a failed build, so the other
 * methods test it before use.
 */
#include "platform/particles/ParticleSystem.h"

#include "platform/particles/ParticleSystemRunner.h"
#include "platform/scene/Engine.h"

namespace ps {

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.Field("asset", &ParticleSystem::asset);
    t.Field("config", &ParticleSystem::config);
    t.Field("playOnAwake", &ParticleSystem::playOnAwake);
    t.Field("seed", &ParticleSystem::seed).AtLeast(0);
    t.Operation("Play", &ParticleSystem::Play);
    t.Operation("Stop", &ParticleSystem::Stop);
}

bool ParticleSystem::Build() {
    // A failed build is remembered too: built_ is set before the asset is loaded, so later enables
    // return false without trying again.
    if (built_) return simulation_.has_value();
    built_ = true;
    runner_ = &ParticleSystemRunner::Of(engine());
    ParticleEmitterConfig settings = config.config;
    if (!asset.empty()) {
        if (!runner_->CheckConfig(asset)) return false;  // logged once per file
        settings = *runner_->Config(asset);
    }
    // Only components that get this far draw a number; the first two with seed 0 receive 1 and 2.
    const std::uint64_t s = seed > 0 ? static_cast<std::uint64_t>(seed) : runner_->NextSeed();
    simulation_.emplace(std::move(settings), s);
    simulation_->Stop(true);  // the component decides when to play, not the config
    return true;
}

void ParticleSystem::onEnabled() {
    if (!Build()) return;
    runner_->Add(*this);
    if (playOnAwake) simulation_->Play();
}

void ParticleSystem::onDisabled() {
    if (simulation_) simulation_->Stop(true);
    if (runner_) runner_->Remove(*this);
}

void ParticleSystem::onDestroyed() {
    // Does nothing if onDisabled has already taken the component off the list.
    if (runner_) runner_->Remove(*this);
}

void ParticleSystem::Play() {
    if (IsActiveAndEnabled() && simulation_) simulation_->Play();
}

void ParticleSystem::Stop() {
    if (simulation_) simulation_->Stop(false);
}

void ParticleSystem::Clear() {
    if (simulation_) simulation_->Stop(true);
}

void ParticleSystem::Advance(float dt) {
    if (simulation_) simulation_->Update(dt, object().position(), object().rotation());
}

}  // namespace ps
