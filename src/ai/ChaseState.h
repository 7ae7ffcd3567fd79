// ChaseState: the computer fighter's state for the whole round. It keeps the props it may go for,
// every second frame picks the nearest one still intact (ties keep their earlier order) and sends
// the fighter's navigation agent there; walking up to a prop is how the fighter smashes it, since
// its weapon strikes whatever comes into reach. The candidates are built once, when the state
// first runs (round start); a level handing props over later changes only _props. Main thread.
#pragma once

#include <vector>

#include "ai/EnemyState.h"
#include "contracts/IChaseTargets.h"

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

    // One targeting pass: drop the dead, sort nearest first (stable), aim at the first.
    void GetTarget();

    SceneObject* target() const { return _target.get(); }
    const std::vector<Ref<IDamageReceiver>>& candidates() const { return _damageReceivers; }
    const std::vector<Ref<Prop>>& props() const { return _props; }

    static void Reflect(TypeBuilder<ChaseState>& t);

private:
    void Init();
    Routine GetTargetCor();

    std::vector<Ref<Prop>> _props;
    std::vector<Ref<IDamageReceiver>> _damageReceivers;
    Ref<NavMeshAgent> _agent;
    Ref<SceneObject> _target;
    // GetTarget's keys (distance, place in the list), kept so a pass allocates nothing.
    std::vector<std::pair<float, std::size_t>> sortScratch_;
    std::vector<Ref<IDamageReceiver>> sortedScratch_;
};

}  // namespace ps
