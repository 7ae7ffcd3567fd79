// NavMeshAgent: moves its object over the navigation mesh toward a destination, steering around
// walls, obstacles and other agents (DetourCrowd through NavigationWorld).
//
// Life cycle: enabling the component (with its object active) puts the agent on the mesh at the
// nearest point within the mesh's placement extents, and moves the object there; an agent with no
// mesh point that close stays off the mesh (isOnNavMesh() false) and never moves until Warp
// succeeds or it is enabled again. With no mesh yet, it is placed when one is built. Once per
// frame, just before the fixed physics steps (docs/frame.md), the crowd advances by the frame's
// game time and the agent writes its object's world position (and, with updateRotation, turns it
// toward its velocity at most angularSpeed degrees a second), so colliders and triggers on the
// object step where it now stands. Disabling takes it off the mesh and drops its path; while
// disabled or stopped it does not move. Moving the object from other code re-places the agent
// there (as Warp does) and keeps its destination. Main thread only.
#pragma once

#include "platform/core/Math.h"
#include "platform/navigation/NavCrowd.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class NavigationWorld;

class NavMeshAgent : public Component {
public:
    float speed = 3.5f;             // top travel speed [m/s; >= 0]
    float angularSpeed = 120.0f;    // turning speed with updateRotation [degrees/s; >= 0]
    float acceleration = 8.0f;      // [m/s^2; >= 0]
    float stoppingDistance = 0.0f;  // stops this close to the destination [m; >= 0]
    float radius = 0.4f;            // kept from other agents [m; > 0, at most 2]
    float height = 1.8f;            // [m; > 0]
    float baseOffset = 0.0f;        // the object's pivot above the mesh surface [m]
    bool updateRotation = true;     // turn the object toward its velocity
    bool isStopped = false;         // holds position (the destination is kept); takes effect now
    NavAvoidance avoidance = NavAvoidance::Medium;

    NavMeshAgent();
    ~NavMeshAgent() override;

    // Enabled, on a live object, and placed on the mesh.
    bool isOnNavMesh() const;
    // The velocity the agent steers for (path plus avoidance) and the one it moves with, in world
    // space [m/s]; zero while stopped or off the mesh.
    Vec3 desiredVelocity() const;
    Vec3 velocity() const;
    // Heads for the mesh point nearest to `target` (within the mesh's destination extents).
    // Returns whether the request was made: false off the mesh, for a non-finite target (logged)
    // or when no mesh point is near it.
    bool SetDestination(const Vec3& target);
    bool hasDestination() const { return hasDestination_; }
    // The destination as last requested (not moved onto the mesh).
    const Vec3& destination() const { return destination_; }
    // Close enough to the destination: within stoppingDistance, or at the end of a path that
    // cannot get closer.
    bool arrived() const { return arrived_; }
    void ResetPath();
    // Puts the agent on the mesh point nearest to `position` (placement extents), drops its path
    // and moves the object there; false (nothing changes) when no mesh point is that close, the
    // agent is disabled, or `position` is not finite.
    bool Warp(const Vec3& position);

    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

    static void Reflect(TypeBuilder<NavMeshAgent>& t);

private:
    friend class NavigationWorld;

    NavAgentParams Wanted() const { return {radius, height, speed, acceleration, avoidance}; }
    // Puts back (with one logged error) any field that holds an unusable value.
    void CheckValues();

    // The numeric fields as last checked good.
    struct Values {
        float speed, angularSpeed, acceleration, stoppingDistance, radius, height, baseOffset;
    };

    NavigationWorld* world_ = nullptr;
    int slot_ = -1;  // crowd slot while placed
    bool hasDestination_ = false;
    bool arrived_ = false;
    bool requested_ = false;       // the crowd holds a move request for the destination
    bool appliedStopped_ = false;  // isStopped as the crowd last saw it
    Vec3 destination_{0.0f};
    Vec3 written_{0.0f};  // the object's position as the agent last left it
    Vec3 held_{0.0f};     // where a stopped agent stays over the crowd update
    Values good_;
    NavAgentParams applied_;
    bool badValueLogged_ = false;
    bool badPositionLogged_ = false;
};

}  // namespace ps
