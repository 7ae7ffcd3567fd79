#include "game/GameTypes.h"

#include "arena/ArenaTypes.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/particles/ParticleTypes.h"

namespace ps {

void RegisterGameTypes() {
    RegisterAnimationTypes();
    RegisterParticleTypes();
    RegisterAudioTypes();
    RegisterArenaTypes();
}

}  // namespace ps
