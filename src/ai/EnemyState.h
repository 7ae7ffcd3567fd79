// The computer fighter's states. Each state is a component on the fighter's object; the fighter
// (Ai) keeps one of them current. A state is "running" while its component is enabled; becoming
// current enables it and calls OnStart, leaving calls OnFinish and disables it.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

// Attack and Push are defined but have no state component; nothing asks for them.
enum class EnemyStateType : std::int32_t { Idle = 0, Chase = 1, Attack = 2, DeathState = 3, Push = 4 };

template <>
struct EnumNames<EnemyStateType> {
    static constexpr std::array<std::pair<EnemyStateType, const char*>, 5> values{{
        {EnemyStateType::Idle, "Idle"},
        {EnemyStateType::Chase, "Chase"},
        {EnemyStateType::Attack, "Attack"},
        {EnemyStateType::DeathState, "DeathState"},
        {EnemyStateType::Push, "Push"},
    }};
};

class EnemyState : public Component {
public:
    EnemyStateType StateType() const { return _stateType; }

    virtual void OnStart() {}
    virtual void OnFinish() {}
    // Enable, then OnStart / OnFinish, then disable. Nothing in the game calls these two: the
    // fighter's ChangeState takes the same steps itself.
    void ActivateState();
    void DeactivateState();

    static void Reflect(TypeBuilder<EnemyState>&) {}

protected:
    explicit EnemyState(EnemyStateType type) : _stateType(type) {}

private:
    EnemyStateType _stateType;
};

// Before the round: stands. No fields, nothing per frame.
class IdleState : public EnemyState {
public:
    IdleState() : EnemyState(EnemyStateType::Idle) {}
    static void Reflect(TypeBuilder<IdleState>&) {}
};

// Exists for completeness: computer fighters cannot be hurt, so nothing ever asks for it.
class DeathState : public EnemyState {
public:
    DeathState() : EnemyState(EnemyStateType::DeathState) {}
    static void Reflect(TypeBuilder<DeathState>&) {}
};

}  // namespace ps
