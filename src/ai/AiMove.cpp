/*
 * Passes movement orders to the navigation agent and reads its velocities back. Each tick Move
 * raises OnMove or OnIdle from the desired velocity, while onLateTick turns the fighter along the
 * actual one. Without an agent the speeds are still stored, but the fighter reports idle and is
 * not turned.
 */
#include "ai/AiMove.h"

#include <limits>

#include "platform/navigation/NavMeshAgent.h"

namespace ps {

namespace {
constexpr float kMovingSpeed = 0.1f;
}

void AiMove::Reflect(TypeBuilder<AiMove>& t) {
    t.Field("_agent", &AiMove::_agent);
}

void AiMove::onCreate() {
    // Otherwise the agent and onLateTick would both set the fighter's rotation.
    if (NavMeshAgent* agent = _agent.get()) agent->updateRotation = false;
}

bool AiMove::IsWalking(const Vec3& desiredVelocity) {
    return glm::length(desiredVelocity) >= kMovingSpeed;
}

void AiMove::Move() {
    const NavMeshAgent* agent = _agent.get();
    if (agent && IsWalking(agent->desiredVelocity()))
        OnMove.Raise();
    else
        OnIdle.Raise();
}

void AiMove::SetMoveSpeed(float speed) {
    _moveSpeed = speed;
    if (NavMeshAgent* agent = _agent.get()) agent->speed = speed;
}

void AiMove::SetRotateSpeed(float speed) {
    _rotateSpeed = speed;
    if (NavMeshAgent* agent = _agent.get()) agent->angularSpeed = speed;
}

void AiMove::StopMove() {
    NavMeshAgent* agent = _agent.get();
    if (!agent) return;
    if (agent->isOnNavMesh()) agent->isStopped = true;
    agent->SetEnabled(false);
}

void AiMove::StartMove() {
    NavMeshAgent* agent = _agent.get();
    if (!agent) return;
    agent->SetEnabled(true);
    if (agent->isOnNavMesh()) agent->isStopped = false;
}

void AiMove::onLateTick() {
    const NavMeshAgent* agent = _agent.get();
    if (!agent) return;
    // A minute velocity keeps the facing too: a length of 1e-30 squares to 1e-60, which a float
    // rounds to 0.
    const Vec3 velocity = agent->velocity();
    // Exactly zero keeps the facing: a fighter that stops still looks where it went.
    if (SqrLength(velocity) > std::numeric_limits<float>::denorm_min())
        object().SetRotation(LookRotation(velocity));
}

}  // namespace ps
