// LevelSounds: the two win jingles of the game scene, each played once through the sound manager
// (nothing when its clip is not set). Main thread only.
#pragma once

#include <string>

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class LevelSounds : public Component {
public:
    std::string _winSounds;        // one clip, despite the name; "" = none
    std::string _particlesSounds;  // "" = none

    void PlayWinSound();
    void PlayParticlesSound();

    static void Reflect(TypeBuilder<LevelSounds>& t);
};

}  // namespace ps
