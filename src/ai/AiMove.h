// AiMove: the computer fighter's mover, a thin layer over its navigation agent. The agent walks
// the fighter; AiMove turns it to face where it is going (the agent's own turning is switched
// off), tells the fighter each frame whether it moves (desired speed at least 0.1) or stands, and
// passes speeds and stop/start on to the agent. Main thread only.
#pragma once

#include "fighters/CharacterMove.h"

namespace ps {

class NavMeshAgent;

class AiMove : public CharacterMove {
public:
    Ref<NavMeshAgent> _agent;

    // Whether a desired velocity counts as walking: at least 0.1 m/s.
    static bool IsWalking(const Vec3& desiredVelocity);

    void Move() override;
    void SetMoveSpeed(float speed) override;
    void SetRotateSpeed(float speed) override;
    // Stops the agent (when it is on the mesh), then disables it.
    void StopMove() override;
    // Enables the agent, then lets it go again (when it is on the mesh).
    void StartMove() override;

    void onCreate() override;
    void onTick() override { Move(); }
    void onLateTick() override;

    static void Reflect(TypeBuilder<AiMove>& t);
};

}  // namespace ps
