// Something a weapon, a tornado or an explosion can strike: the player's fighter and the props.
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
