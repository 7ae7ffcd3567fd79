/*
 * Keeps the list of enabled particle components and steps each of them once per Render call. It
 * also holds the emitter configs by path: Config fills the cache on first request, and CheckConfig
 * adds the logging, so callers ask CheckConfig before they dereference Config's result. The list
 * holds raw pointers, so a component must remove itself before it is freed.
 */
#include "platform/particles/ParticleSystemRunner.h"

#include "platform/core/Log.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/registry/JsonInput.h"
#include "platform/scene/AssetFile.h"
#include "platform/scene/Engine.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ps {

ParticleSystemRunner& ParticleSystemRunner::Of(Engine& engine) {
    if (auto* runner = engine.GetSystem<ParticleSystemRunner>()) return *runner;
    return engine.AddSystem<ParticleSystemRunner>(engine);
}

const tl::expected<ParticleEmitterConfig, std::string>& ParticleSystemRunner::Config(
    const std::string& path) {
    if (const auto it = cache_.find(path); it != cache_.end()) return it->second;
    tl::expected<ParticleEmitterConfig, std::string> result =
        tl::make_unexpected(std::string());
    if (auto text = ReadAssetText(engine_.assetRoot(), path); !text) {
        result = tl::make_unexpected(text.error());
    } else if (auto json = ParseJson(*text, CutInput(path)); !json) {
        result = tl::make_unexpected(json.error());
    } else if (auto config = ParticleEmitterConfig::FromJson(*json); !config) {
        result = tl::make_unexpected(CutInput(path) + ": " + config.error());
    } else {
        result = std::move(*config);
    }
    // Errors are cached like good configs, so a bad path is not read again. The returned reference
    // survives later insertions, because unordered_map elements do not move on a rehash.
    return cache_.emplace(path, std::move(result)).first->second;
}

bool ParticleSystemRunner::CheckConfig(const std::string& path) {
    const auto& config = Config(path);
    if (config) return true;
    // The lookup inserts false for a path not seen before, which lets the first failure through to
    // the log.
    if (!logged_[path]) {
        logged_[path] = true;
        log::Error("particle emitter {}", config.error());
    }
    return false;
}

void ParticleSystemRunner::Add(ParticleSystem& system) {
    // A second entry for the same component would advance it twice per frame.
    if (std::find(systems_.begin(), systems_.end(), &system) == systems_.end())
        systems_.push_back(&system);
}

// Keeps the order of the remaining systems and does nothing when the system is absent.
void ParticleSystemRunner::Remove(ParticleSystem& system) { std::erase(systems_, &system); }

void ParticleSystemRunner::Render(Engine& engine) {
    const float dt = engine.time().deltaTime();
    // Advancing runs no game code, so the list cannot change under this loop.
    for (ParticleSystem* system : systems_) system->Advance(dt);
}

}  // namespace ps
