// The frame system that advances every enabled ParticleSystem in frame phase 7 (Render), before
// anything is drawn, by the game delta time (particles freeze while the game is paused), at its
// object's world position and rotation, in creation order. The renderer enumerates the same
// list through Systems(). It also caches emitter files: each path is read and checked once per
// engine; a bad file is logged once (file and field) and every component naming it stays inert.
// Life cycle: created on first use by Of(engine), lives as long as the engine.
// Threading: main thread only.
#pragma once

#include "platform/particles/ParticleEmitterConfig.h"
#include "platform/scene/FrameSystem.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace ps {

class Engine;
class ParticleSystem;

class ParticleSystemRunner : public FrameSystem {
public:
    explicit ParticleSystemRunner(Engine& engine) : engine_(engine) {}

    static ParticleSystemRunner& Of(Engine& engine);

    // The emitter file's config, or the error ("effects/x.json: field 'duration': ...").
    const tl::expected<ParticleEmitterConfig, std::string>& Config(const std::string& path);
    // Logs a config error once per path; true when the path loads.
    bool CheckConfig(const std::string& path);

    void Add(ParticleSystem& system);
    void Remove(ParticleSystem& system);
    // Enabled particle systems, in the order they were enabled.
    const std::vector<ParticleSystem*>& Systems() const { return systems_; }

    // Seeds for systems that do not set their own, in the order they ask (repeatable runs).
    std::uint64_t NextSeed() { return ++seedCounter_; }

    void Render(Engine& engine) override;

private:
    Engine& engine_;
    std::unordered_map<std::string, tl::expected<ParticleEmitterConfig, std::string>> cache_;
    std::unordered_map<std::string, bool> logged_;
    std::vector<ParticleSystem*> systems_;
    std::uint64_t seedCounter_ = 0;
};

}  // namespace ps
