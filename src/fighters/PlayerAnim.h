// PlayerAnim: the player's animation driver; CharacterAnim's behaviour under its own registered
// name, so the player's scene data can ask for it.
#pragma once

#include "fighters/CharacterAnim.h"

namespace ps {

class PlayerAnim : public CharacterAnim {
public:
    static void Reflect(TypeBuilder<PlayerAnim>& t) { ReflectAs(t); }
};

}  // namespace ps
