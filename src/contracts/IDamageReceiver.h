// Implemented by the player's fighter (fighters) and the props (arena); called by the weapons and
// the tornado (fighters), explosions (arena) and the chase state (ai). Something that can be struck.
// Every receiver dies or breaks on its first strike and ignores later ones.
#pragma once

namespace ps {

class SceneObject;

class IDamageReceiver {
public:
    virtual ~IDamageReceiver() = default;
    virtual void GetDamage() = 0;
    virtual SceneObject& Transform() = 0;
    virtual bool IsDead() = 0;
};

}  // namespace ps
