// Implemented by the player's fighter (fighters) and the props (arena); called by the weapons and
// the tornado (fighters), explosions (arena) and the chase state (ai). Something that can be struck.
// Every receiver dies or breaks on its first strike and ignores later ones. The strikers call
// GetDamageFrom, so the player can tell the lose popup what killed it.
#pragma once

namespace ps {

class Component;
class SceneObject;

class IDamageReceiver {
public:
    virtual ~IDamageReceiver() = default;
    virtual void GetDamage() = 0;
    // A strike that names what struck: a fighter's weapon or tornado, or a barrel. Receivers
    // that do not care where a strike came from take it as any other.
    virtual void GetDamageFrom(Component& /*striker*/) { GetDamage(); }
    virtual SceneObject& Transform() = 0;
    virtual bool IsDead() = 0;
};

}  // namespace ps
