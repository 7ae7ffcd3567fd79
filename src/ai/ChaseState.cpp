#include "ai/ChaseState.h"

#include <algorithm>

#include "arena/Prop.h"
#include "contracts/IDamageReceiver.h"
#include "platform/navigation/NavMeshAgent.h"

namespace ps {

namespace {
// Passes kept in the history before they are folded into the ranks (a full sort): a tie rarely
// looks back more than one pass, and a longer history only makes the sort rarer.
constexpr std::size_t kHistoryPasses = 64;
}  // namespace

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
    // Props freed before the round started are left out at the first pass.
    _candidates.clear();
    for (const Ref<Prop>& prop : _props) {
        Candidate& c = _candidates.emplace_back();
        c.receiver = prop.get();
        c.rank = static_cast<std::uint32_t>(_candidates.size() - 1);
    }
    history_.clear();
    hasLastFrom_ = false;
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

bool ChaseState::Before(const Candidate& a, const Candidate& b) const {
    for (std::size_t j = history_.size(); j-- > 0;) {
        const float da = Distance(history_[j], a.at), db = Distance(history_[j], b.at);
        if (da < db) return true;
        if (db < da) return false;
    }
    return a.rank < b.rank;
}

void ChaseState::SortByLastPass() const {
    orderScratch_.clear();
    const bool any = !history_.empty();
    for (std::size_t i = 0; i < _candidates.size(); ++i)
        orderScratch_.emplace_back(any ? Distance(history_.back(), _candidates[i].at) : 0.0f, i);
    std::sort(orderScratch_.begin(), orderScratch_.end(), [&](const auto& a, const auto& b) {
        if (a.first < b.first) return true;
        if (b.first < a.first) return false;
        return Before(_candidates[a.second], _candidates[b.second]);
    });
}

void ChaseState::Settle() {
    if (history_.empty()) return;
    SortByLastPass();
    for (std::size_t place = 0; place < orderScratch_.size(); ++place)
        _candidates[orderScratch_[place].second].rank = static_cast<std::uint32_t>(place);
    history_.clear();
}

const std::vector<Ref<IDamageReceiver>>& ChaseState::candidates() const {
    SortByLastPass();
    listed_.clear();
    for (const auto& [distance, i] : orderScratch_) listed_.push_back(_candidates[i].receiver);
    return listed_;
}

void ChaseState::RefreshPositions() {
    // A freed candidate reads as empty: it goes with the dead. Dropping keeps the others' order.
    movedScratch_.clear();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _candidates.size(); ++i) {
        Candidate& c = _candidates[i];
        IDamageReceiver* receiver = c.receiver.get();
        if (!receiver || receiver->IsDead()) continue;
        const SceneObject& at = receiver->Transform();
        if (const std::uint64_t stamp = at.transformStamp(); stamp != c.stamp) {
            const bool first = c.stamp == 0;
            c.stamp = stamp;
            const Vec3 now = at.position();
            if (first || now != c.at) movedScratch_.emplace_back(kept, now);
        }
        if (kept != i) _candidates[kept] = std::move(c);
        ++kept;
    }
    _candidates.resize(kept);
    if (movedScratch_.empty()) return;
    // The history holds distances to the old positions: fold it in before they change.
    Settle();
    for (const auto& [i, now] : movedScratch_) _candidates[i].at = now;
    hasLastFrom_ = false;
}

void ChaseState::GetTarget() {
    RefreshPositions();
    const Vec3 from = object().position();
    // Nearest first, ties in the last pass's order: only the first of the sorted list is needed.
    const Candidate* best = nullptr;
    float bestDistance = 0.0f;
    for (const Candidate& c : _candidates) {
        const float d = Distance(from, c.at);
        if (!best || d < bestDistance || (!(bestDistance < d) && Before(c, *best))) {
            best = &c;
            bestDistance = d;
        }
    }
    if (!hasLastFrom_ || from != lastFrom_) history_.push_back(from);
    lastFrom_ = from;
    hasLastFrom_ = true;
    if (history_.size() >= kHistoryPasses) Settle();
    if (best) SetTarget(&best->receiver.get()->Transform());
}

}  // namespace ps
