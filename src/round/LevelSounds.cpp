/*
 * Plays one configured clip per call through the engine's sound system, and publishes the clips as
 * fields and the play methods as named operations, so other parts can trigger them by name.
 */
#include "round/LevelSounds.h"

#include "platform/audio/SoundSystem.h"
#include "platform/scene/Engine.h"

namespace ps {

void LevelSounds::Reflect(TypeBuilder<LevelSounds>& t) {
    t.Field("_winSounds", &LevelSounds::_winSounds);
    t.Field("_particlesSounds", &LevelSounds::_particlesSounds);
    t.Operation("PlayWinSound", &LevelSounds::PlayWinSound);
    t.Operation("PlayParticlesSound", &LevelSounds::PlayParticlesSound);
}

void LevelSounds::PlayWinSound() {
    if (!_winSounds.empty()) SoundOf(engine()).Play(_winSounds);
}

void LevelSounds::PlayParticlesSound() {
    if (!_particlesSounds.empty()) SoundOf(engine()).Play(_particlesSounds);
}

}  // namespace ps
