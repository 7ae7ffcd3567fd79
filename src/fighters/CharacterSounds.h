// CharacterSounds: the fighter's footsteps and its tornado loop, which follows the fighter.
#pragma once

#include <string>

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class CharacterSounds : public Component {
public:
    std::string _footsteps = "footstep";
    std::string _tornado = "tornado_loop";
    std::int32_t _tornadoId = -1;  // the playing tornado loop, -1 when none is known

    // Keeps the tornado loop playing while `on`; stops it (with the manager's fade) when not.
    void Tornado(bool on);
    // Starts the footsteps clip (once, unpositioned) if not already playing; stops it otherwise.
    void FootSteps(bool on);

    static void Reflect(TypeBuilder<CharacterSounds>& t);

private:
    std::int32_t _footstepsId = -1;
};

}  // namespace ps
