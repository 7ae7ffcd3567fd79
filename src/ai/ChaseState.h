// ChaseState: the computer fighter's state for the whole round. It keeps the props it may go for,
// every second frame picks the nearest one still intact (ties keep their earlier order) and sends
// the fighter's navigation agent there; walking up to a prop is how the fighter smashes it, since
// its weapon strikes whatever comes into reach. The candidates are built once, when the state
// first runs (round start); a level handing props over later changes only _props. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/EnemyState.h"
#include "contracts/IChaseTargets.h"
#include "platform/core/Math.h"

namespace ps {

class IDamageReceiver;
class NavMeshAgent;
class Prop;

class ChaseState : public EnemyState, public IChaseTargets {
public:
    ChaseState() : EnemyState(EnemyStateType::Chase) {}

    // Replaces _props with a copy of `props`, same order (the level calls this before onBegin).
    void SetProps(const std::vector<Prop*>& props) override;
    virtual void SetTarget(SceneObject* target) { _target = target; }

    void OnStart() override;
    void OnFinish() override;

    void onCreate() override;
    void onBegin() override { Init(); }

    // One targeting pass: drop the dead, aim at the nearest. Ties go to the one that came first
    // in the nearest-first order of the previous pass, as if every pass sorted the whole list
    // (stable) and kept it.
    void GetTarget();

    SceneObject* target() const { return _target.get(); }
    // The candidates as of the last pass, nearest first in that order (sorted on each call).
    const std::vector<Ref<IDamageReceiver>>& candidates() const;
    const std::vector<Ref<Prop>>& props() const { return _props; }

    static void Reflect(TypeBuilder<ChaseState>& t);

private:
    struct Candidate {
        Ref<IDamageReceiver> receiver;
        Vec3 at{0.0f};            // world position when last read
        std::uint64_t stamp = 0;  // its transform stamp then; 0 before the first read
        std::uint32_t rank = 0;   // place in the nearest-first order when last settled
    };

    void Init();
    Routine GetTargetCor();
    // Reads the positions of candidates whose transform changed; settles the order first, while
    // the history still matches the positions it was taken with.
    void RefreshPositions();
    // a before b in the order of the last pass, when the current pass finds them equally near.
    bool Before(const Candidate& a, const Candidate& b) const;
    // Candidates in the order of the last pass, into orderScratch_ (places in _candidates).
    void SortByLastPass() const;
    // Folds the history into the ranks.
    void Settle();

    std::vector<Ref<Prop>> _props;
    // In the order the level gave (the dead dropped); the nearest-first order lives in the ranks
    // and the history, so a pass only scans for the nearest instead of sorting every prop.
    std::vector<Candidate> _candidates;
    // Where the fighter stood at each pass since the ranks were settled (repeats left out: the
    // same spot orders as before). The order of the last pass is by distance from the newest
    // entry, ties by the one before, and so on, then by rank.
    std::vector<Vec3> history_;
    Vec3 lastFrom_{0.0f};
    bool hasLastFrom_ = false;
    // Kept so a pass allocates nothing.
    std::vector<std::pair<std::size_t, Vec3>> movedScratch_;
    mutable std::vector<std::pair<float, std::size_t>> orderScratch_;
    mutable std::vector<Ref<IDamageReceiver>> listed_;
    Ref<NavMeshAgent> _agent;
    Ref<SceneObject> _target;
};

}  // namespace ps
