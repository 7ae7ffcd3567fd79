#include "ai/ChaseState.h"

#include <algorithm>

#include "arena/Prop.h"
#include "contracts/IDamageReceiver.h"
#include "platform/navigation/NavMeshAgent.h"

namespace ps {

void ChaseState::Reflect(TypeBuilder<ChaseState>& t) {
    t.Field("_props", &ChaseState::_props);
}

void ChaseState::SetProps(const std::vector<Prop*>& props) {
    _props.assign(props.begin(), props.end());
}

void ChaseState::onCreate() {
    _agent = GetComponent<NavMeshAgent>();
}

void ChaseState::OnStart() {
    if (NavMeshAgent* agent = _agent.get(); agent && agent->isOnNavMesh()) agent->isStopped = false;
}

void ChaseState::OnFinish() {
    if (NavMeshAgent* agent = _agent.get(); agent && agent->isOnNavMesh()) agent->isStopped = true;
}

void ChaseState::Init() {
    // Props freed before the round started are left out here; later ones drop out at a pass.
    _damageReceivers.clear();
    for (const Ref<Prop>& prop : _props) _damageReceivers.emplace_back(prop.get());
    StartRoutine(GetTargetCor());
}

Routine ChaseState::GetTargetCor() {
    for (;;) {
        GetTarget();
        NavMeshAgent* agent = _agent.get();
        if (SceneObject* target = _target.get(); target && agent && agent->isOnNavMesh())
            agent->SetDestination(target->position());
        co_await EndOfFrame();
        co_await EndOfFrame();
    }
}

void ChaseState::GetTarget() {
    // A freed candidate reads as empty: it goes with the dead.
    std::erase_if(_damageReceivers, [](const Ref<IDamageReceiver>& r) {
        IDamageReceiver* receiver = r.get();
        return !receiver || receiver->IsDead();
    });
    const Vec3 from = object().position();
    // Nearest first, ties in list order: a sort on (distance, place) orders as a stable sort on
    // the distance would, without the stable sort's temporary buffer.
    std::vector<std::pair<float, std::size_t>>& keyed = sortScratch_;
    keyed.clear();
    for (std::size_t i = 0; i < _damageReceivers.size(); ++i)
        keyed.emplace_back(Distance(from, _damageReceivers[i]->Transform().position()), i);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.first < b.first || (!(b.first < a.first) && a.second < b.second);
    });
    sortedScratch_.clear();
    for (const auto& [distance, i] : keyed) sortedScratch_.push_back(_damageReceivers[i]);
    _damageReceivers.swap(sortedScratch_);
    if (!_damageReceivers.empty()) SetTarget(&_damageReceivers.front()->Transform());
}

}  // namespace ps
