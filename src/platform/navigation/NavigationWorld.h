// NavigationWorld: the engine's navigation service, a FrameSystem made on first use by
// NavigationWorld::Of(engine). It holds the current level's NavMesh (from the most recently
// enabled NavMeshSurface), the DetourCrowd that moves the enabled NavMeshAgents, and the link from
// each obstacle back to its collider. Once per frame, in BeforePhysics (frame phase 4, before the
// fixed steps, also in frames that take none), after a surface that provided the mesh left and
// another is still enabled, that one builds; then:
//   1. obstacles whose collider was switched off (or on) since the last frame open (or block)
//      their polygons; when any did, agents with a destination ask for a fresh path, so a path
//      that went around a broken prop now goes through;
//   2. agents moved by other code are put back on the mesh where they now are; changed agent
//      fields reach the crowd (unusable values are logged and put back);
//   3. the crowd advances by the frame's game time (nothing moves while the time scale is 0);
//   4. each agent that is walking and not stopped writes its object's world position and, with
//      updateRotation, turns it toward its velocity.
// Main thread only. Agents and surfaces join in onEnabled and leave in onDisabled/onDestroyed, so
// the world never holds a component that is gone; obstacles hold their colliders by Ref.
#pragma once

#include <memory>
#include <vector>

#include "platform/navigation/NavCrowd.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavSceneGeometry.h"
#include "platform/scene/FrameSystem.h"

namespace ps {

class Engine;
class NavMeshAgent;
class NavMeshSurface;

class NavigationWorld : public FrameSystem {
public:
    static constexpr int kCrowdCapacity = 128;

    static NavigationWorld& Of(Engine& engine);
    NavigationWorld() = default;
    ~NavigationWorld() override;

    void BeforePhysics(Engine& engine) override;

    // The current mesh, or null (no surface enabled, or its build failed).
    NavMesh* mesh() { return mesh_.get(); }

private:
    friend class NavMeshAgent;
    friend class NavMeshSurface;

    void AddSurface(NavMeshSurface& surface);
    void RemoveSurface(NavMeshSurface& surface);
    bool BuildFrom(NavMeshSurface& surface);
    void ClearMesh();

    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);
    // Puts the agent on the mesh near `at` (its pivot, baseOffset above the mesh) and moves its
    // object there; false (agent off the mesh) when no mesh point is near.
    bool Place(NavMeshAgent& agent, const Vec3& at, bool logMiss);
    void Unplace(NavMeshAgent& agent);
    bool Request(NavMeshAgent& agent);
    bool SetDestination(NavMeshAgent& agent, const Vec3& target);
    bool Warp(NavMeshAgent& agent, const Vec3& position);
    dtCrowdAgent* CrowdAgent(const NavMeshAgent& agent) const;

    void PollObstacles();
    void Prepare(NavMeshAgent& agent);
    void Finish(NavMeshAgent& agent, float dt);

    std::vector<NavMeshSurface*> surfaces_;  // enabled, in the order they were enabled
    NavMeshSurface* source_ = nullptr;       // the surface the mesh was built for
    bool fallBack_ = false;  // the source left: the last enabled surface builds at the next frame
    std::unique_ptr<NavMesh> mesh_;
    std::unique_ptr<NavCrowd> crowd_;
    std::vector<NavObstacleSource> obstacles_;
    std::vector<NavMeshAgent*> agents_;  // enabled, in the order they were enabled
};

}  // namespace ps
