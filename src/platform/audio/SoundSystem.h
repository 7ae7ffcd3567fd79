// SoundSystem: the engine's sound manager, kept as a frame system so that the scene layer owns it
// without knowing about sound. It advances the manager in real time last in the frame, after the
// deferred destroys (docs/frame.md, phase 7). Made on first use with a silent manager, which is
// what tests and tools get; the program hands over a device-backed one with SetSound.
// Main thread only.
#pragma once

#include <memory>

#include "platform/audio/SoundManager.h"
#include "platform/scene/FrameSystem.h"

namespace ps {

class Engine;

class SoundSystem final : public FrameSystem {
public:
    SoundSystem();

    static SoundSystem& Of(Engine& engine);

    SoundManager& manager() { return *manager_; }
    // Replaces the manager (the old one stops its sounds and closes its device); null is ignored.
    void Set(std::unique_ptr<SoundManager> manager);

    void AfterDestroys(Engine& engine) override;

private:
    std::unique_ptr<SoundManager> manager_;
};

// The engine's sound manager.
inline SoundManager& SoundOf(Engine& engine) { return SoundSystem::Of(engine).manager(); }
// Gives the engine the program's sound manager; null keeps the current one.
inline void SetSound(Engine& engine, std::unique_ptr<SoundManager> sound) {
    SoundSystem::Of(engine).Set(std::move(sound));
}

}  // namespace ps
