// CharacterAnim: drives the fighter's animation controller through its named parameters.
#pragma once

#include <string>

#include "platform/animation/AnimatorComponent.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class CharacterAnim : public Component {
public:
    Ref<AnimatorComponent> _animator;

    const std::string MOVE_PARAM = "move";
    const std::string ATTACK_PARAM = "attack";
    const std::string ATTACK_TYPE_PARAM = "attack_type";
    const std::string DEATH_PARAM = "death";
    const std::string LOSE_PARAM = "lose";
    const std::string WIN_PARAM = "win";
    const std::string ANIM_SPEED_PARAM = "speed";

    virtual void SetMoveState();
    virtual void SetIdleState();
    // Writes "attack" only when it changes.
    virtual void SetAttackState(bool b);
    virtual void SetDeathState(bool b);
    virtual void SetWin();
    virtual void SetLose(bool b);

    void SetAnimationSpeed(float f);
    void StartUltimate();
    void EndtUltimate();
    void SetWinAnim();

    // Fields shared with subclasses: member pointers of the base serve any derived type.
    template <typename T>
    static void ReflectAs(TypeBuilder<T>& t) {
        t.Field("_animator", &CharacterAnim::_animator);
    }
    static void Reflect(TypeBuilder<CharacterAnim>& t) { ReflectAs(t); }
};

}  // namespace ps
