/*
 * Builds the fighter's state machine and carries out its switches. onBegin turns _statesArr into a
 * map keyed by state type, makes Idle current and takes over the ultimate's charge event.
 * OnRoundStart then asks for Chase through ChangeState, which looks the next state up in that map,
 * so no switch can happen before onBegin.
 */
#include "ai/Ai.h"

#include <stdexcept>

#include <fmt/format.h>

#include "platform/scene/Engine.h"

namespace ps {

namespace {
const char* StateName(EnemyStateType type) {
    for (const auto& [value, name] : EnumNames<EnemyStateType>::values)
        if (value == type) return name;
    return "unknown";
}
}  // namespace

void Ai::Reflect(TypeBuilder<Ai>& t) {
    ReflectAs(t);
    t.Field("_statesArr", &Ai::_statesArr).AtMostItems(16);
}

void Ai::onBegin() {
    Character::onBegin();
    // A bare this is enough here, since the event is a member of the same object.
    _onChangeState.Subscribe(
        [this](EnemyStateType current, EnemyStateType next) { OnChangeState(current, next); });
    _states.clear();
    for (const Ref<EnemyState>& ref : _statesArr) {
        EnemyState* state = ref.get();
        if (!state) continue;
        if (!_states.emplace(state->StateType(), state).second) {
            // Two states of one type: the configuration is broken, and so is the map.
            _states.clear();
            engine().SetFatalError(fmt::format("Ai '{}': _statesArr holds two {} states",
                                               object().name(), StateName(state->StateType())));
            // Leaves before a current state is chosen, and without one ChangeState does nothing.
            return;
        }
    }
    // Null when the fighter has no Idle state; then even the round start cannot switch it to
    // Chase, because ChangeState needs a state to leave.
    _currentState = GetState(EnemyStateType::Idle);
    if (_config) {
        _characterMove->SetMoveSpeed(_config->MoveSpeed());
        _characterMove->SetRotateSpeed(_config->RotateSpeed());
    }
    // Assigned, not added: the fighter alone answers a full charge, at once.
    Ref<Ai> self(this);
    _ultimate->OnCharge.Assign([self] {
        if (Ai* ai = self.get()) ai->StartUltimate();
    });
}

EnemyState* Ai::GetState(EnemyStateType stateType) const {
    const auto it = _states.find(stateType);
    return it == _states.end() ? nullptr : it->second.get();
}

void Ai::ChangeState(EnemyStateType newStateType) {
    if (!object().activeInHierarchy()) return;
    EnemyState* next = GetState(newStateType);
    EnemyState* current = _currentState.get();
    if (!next || !current || newStateType == current->StateType()) return;
    // Raised before anything changes, so listeners still find the old state current, and a throw
    // from OnChangeState leaves it running.
    _onChangeState.Raise(current->StateType(), newStateType);
    current->OnFinish();
    current->SetEnabled(false);
    // Stored before OnStart, so a ChangeState call made from there leaves the new state, not the
    // old one.
    _currentState = next;
    next->SetEnabled(true);
    next->OnStart();
}

void Ai::OnChangeState(EnemyStateType, EnemyStateType newState) {
    switch (newState) {
        case EnemyStateType::Idle:
        case EnemyStateType::Chase:
        case EnemyStateType::Attack:
        case EnemyStateType::DeathState:
        case EnemyStateType::Push:
            return;
    }
    throw std::out_of_range(
        fmt::format("newState: {} is not a state type", static_cast<std::int32_t>(newState)));
}

void Ai::OnRoundStart() {
    ChangeState(EnemyStateType::Chase);
    _currentCharacterState = State::Go;
}

void Ai::onTick() {
    _characterSounds->Tornado(_ultimate->enabled());
}

}  // namespace ps
