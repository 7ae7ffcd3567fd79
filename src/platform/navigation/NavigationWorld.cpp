/*
 * Moves the enabled agents over one mesh and one crowd, which are made together and dropped
 * together. An agent takes part through its slot, given by Place; a slot of 0 or more exists only
 * while both mesh and crowd do, so code that has checked the slot can use them. The destination
 * outlives both the slot and the crowd's request, which lets a path be asked for again after a
 * rebuild, a stop or a switched obstacle. In a frame, Prepare carries the scene's changes into the
 * crowd, the crowd steps once, and Finish carries the result back.
 */
#include "platform/navigation/NavigationWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>

#include "platform/core/Log.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/scene/Engine.h"

namespace ps {

namespace {

// An object farther than this from where its agent left it was moved by other code.
constexpr float kMovedDistance = 1e-3f;
// An agent this close to the end of its path has arrived, whatever its stopping distance.
constexpr float kArrivalDistance = 0.05f;
// Within this distance of the end of its path an agent stops steering around the mesh's edges:
// velocity sampling would make it crawl toward a destination against a wall or prop (the edge
// is an obstacle in its sampling), while the path alone leads it straight in.
constexpr float kFinalApproach = 3.0f;

// Clears the actual, the avoidance-adjusted and the desired velocity together, so that no leftover
// of one feeds the agent's next step.
void Halt(dtCrowdAgent& ag) {
    dtVset(ag.vel, 0, 0, 0);
    dtVset(ag.nvel, 0, 0, 0);
    dtVset(ag.dvel, 0, 0, 0);
}

Vec3 ToVec3(const float* v) {
    return {v[0], v[1], v[2]};
}

// Turns `object` about the world up axis toward the horizontal direction of `velocity`, by at
// most maxStep radians; its tilt is kept.
void TurnToward(SceneObject& object, const Vec3& velocity, float maxStep) {
    // Below 1 mm/s the direction is mostly noise, so the object keeps its heading. The negated
    // test also turns away a NaN step.
    if (velocity.x * velocity.x + velocity.z * velocity.z < 1e-6f || !(maxStep > 0)) return;
    const Quat rotation = object.rotation();
    const Vec3 forward = rotation * Vec3(0, 0, 1);
    float delta = std::atan2(velocity.x, velocity.z) - std::atan2(forward.x, forward.z);
    // The difference of two atan2 angles can be almost a full turn, so it is wrapped to the
    // shorter way round: from 170 to -170 degrees gives -340, which becomes +20.
    constexpr float kPi = std::numbers::pi_v<float>;
    while (delta > kPi) delta -= 2 * kPi;
    while (delta < -kPi) delta += 2 * kPi;
    const float step = std::clamp(delta, -maxStep, maxStep);
    // Multiplying from the left turns about the world's up axis; from the right it would be the
    // object's own, tilted one.
    if (step != 0.0f) object.SetRotation(glm::angleAxis(step, Vec3(0, 1, 0)) * rotation);
}

}  // namespace

NavigationWorld& NavigationWorld::Of(Engine& engine) {
    if (auto* world = engine.GetSystem<NavigationWorld>()) return *world;
    return engine.AddSystem<NavigationWorld>();
}

NavigationWorld::~NavigationWorld() {
    // Agents and surfaces can outlive the world, so their links back to it are cut here.
    for (NavMeshAgent* agent : agents_) {
        agent->world_ = nullptr;
        agent->slot_ = -1;
    }
    for (NavMeshSurface* surface : surfaces_) surface->world_ = nullptr;
    // The crowd was made over the mesh and goes before it.
    crowd_.reset();
    mesh_.reset();
}

// --- surfaces and the mesh --------------------------------------------------------------------

void NavigationWorld::AddSurface(NavMeshSurface& surface) {
    if (surface.world_) return;
    surface.world_ = this;
    surfaces_.push_back(&surface);
    // The newest surface takes over at once, even when another one already provides a mesh.
    BuildFrom(surface);
}

void NavigationWorld::RemoveSurface(NavMeshSurface& surface) {
    if (surface.world_ != this) return;
    std::erase(surfaces_, &surface);
    surface.world_ = nullptr;
    // A surface that does not provide the mesh leaves without touching it or the agents.
    if (source_ != &surface) return;
    // The previous surface takes over at the next frame: when a whole level or scene goes away,
    // its other surfaces leave too before then, and nothing is built for nothing.
    ClearMesh();
    fallBack_ = !surfaces_.empty();
}

bool NavigationWorld::BuildFrom(NavMeshSurface& surface) {
    fallBack_ = false;
    const auto start = std::chrono::steady_clock::now();
    NavSceneGeometry scene = CollectNavGeometry(surface);
    // Starts out as the error for a scene without floors; a build, when there is a floor, replaces
    // it with its own result.
    tl::expected<std::unique_ptr<NavMesh>, std::string> built = tl::unexpected(std::string(
        "found no floor: no enabled static BoxCollider on its floor layers and no floor box "
        "(floorSize)"));
    if (!scene.geometry.floors.empty())
        built = NavMesh::Build(scene.geometry, surface.settings, &NavMeshCache::Global());
    // Runs after the build but before its result is looked at: a failed build leaves no mesh
    // rather than the old one, and the agents let go of their old slots before a new crowd exists.
    ClearMesh();
    if (!built) {
        surface.lastError_ = built.error();
        log::Error("'{}': NavMeshSurface built no navigation mesh: {}", surface.object().name(),
                   surface.lastError_);
        return false;
    }
    mesh_ = std::move(*built);
    crowd_ = std::make_unique<NavCrowd>(*mesh_, kCrowdCapacity);
    if (!crowd_->ok()) {
        surface.lastError_ = "the crowd could not be made (out of memory)";
        log::Error("'{}': NavMeshSurface: {}", surface.object().name(), surface.lastError_);
        ClearMesh();
        return false;
    }
    // Kept in the order the mesh was built from, since PollObstacles uses one index for both this
    // list and the mesh's obstacles.
    obstacles_ = std::move(scene.sources);
    source_ = &surface;
    surface.lastError_.clear();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    log::Info("'{}': navigation mesh of {} tiles, {} polygons and {} obstacles {} in {:.1f} ms",
              surface.object().name(), mesh_->tileCount(), mesh_->polygonCount(), obstacles_.size(),
              mesh_->loadedFromCache() ? "copied from this run's cache" : "built", ms);
    // ClearMesh took the agents' slots but not their destinations, so each agent is placed anew
    // and sent on. One that had arrived asks again too, as the new mesh may lead it closer. A
    // stopped one waits until Prepare sees it go.
    for (NavMeshAgent* agent : agents_)
        if (Place(*agent, agent->object().position(), true) && agent->hasDestination_) {
            agent->arrived_ = false;
            if (!agent->isStopped) Request(*agent);
        }
    return true;
}

void NavigationWorld::ClearMesh() {
    // Slots are forgotten, not removed one by one, because the whole crowd goes with them.
    for (NavMeshAgent* agent : agents_) {
        agent->slot_ = -1;
        agent->requested_ = false;
    }
    crowd_.reset();
    mesh_.reset();
    obstacles_.clear();
    source_ = nullptr;
}

// --- agents -----------------------------------------------------------------------------------

void NavigationWorld::AddAgent(NavMeshAgent& agent) {
    if (agent.world_) return;
    agent.world_ = this;
    agents_.push_back(&agent);
    // The values are checked before Wanted reads them, and applied_ is set before Place, which
    // hands it to the crowd. Prepare then reacts only to later changes.
    agent.CheckValues();
    agent.applied_ = agent.Wanted();
    agent.appliedStopped_ = agent.isStopped;
    // Without a mesh the agent just stays listed; the next successful BuildFrom places it.
    if (mesh_) Place(agent, agent.object().position(), true);
}

void NavigationWorld::RemoveAgent(NavMeshAgent& agent) {
    if (agent.world_ != this) return;
    // Needs the slot, so it comes before the agent is cut loose. The destination goes as well: an
    // agent enabled again starts with none.
    Unplace(agent);
    std::erase(agents_, &agent);
    agent.world_ = nullptr;
    agent.hasDestination_ = false;
    agent.arrived_ = false;
}

bool NavigationWorld::Place(NavMeshAgent& agent, const Vec3& at, bool logMiss) {
    // Gives up the old slot first, so an agent placed again never holds two, and one that finds no
    // mesh ends up off it.
    Unplace(agent);
    if (!mesh_) return false;
    SceneObject& object = agent.object();
    const Vec3 feet = at - Vec3(0, agent.baseOffset, 0);
    const Vec3& extents = mesh_->settings().placementExtents;
    NavPolyRef ref = 0;
    Vec3 point;
    if (!mesh_->FindNearest(feet, extents, &ref, &point)) {
        if (logMiss)
            log::Warn(
                "'{}': NavMeshAgent has no navigation mesh within ({}, {}, {}) m of ({}, {}, "
                "{}); it stays off the mesh",
                object.name(), extents.x, extents.y, extents.z, feet.x, feet.y, feet.z);
        return false;
    }
    const int slot = crowd_->Add(point, agent.applied_);
    if (slot < 0) {
        log::Error("'{}': NavMeshAgent left off the mesh: the crowd is full ({} agents)",
                   object.name(), crowd_->capacity());
        return false;
    }
    agent.slot_ = slot;
    agent.requested_ = false;
    agent.badPositionLogged_ = false;
    object.SetPosition(point + Vec3(0, agent.baseOffset, 0));
    // Read back, not copied from the sum above: Prepare compares the object's position with this
    // one, and a difference made by the set itself must not pass for a move by other code.
    agent.written_ = object.position();
    return true;
}

// Leaves the destination alone, so that a caller that places the agent again can resume its way.
void NavigationWorld::Unplace(NavMeshAgent& agent) {
    if (agent.slot_ >= 0 && crowd_) crowd_->Remove(agent.slot_);
    agent.slot_ = -1;
    agent.requested_ = false;
}

bool NavigationWorld::Request(NavMeshAgent& agent) {
    NavPolyRef ref = 0;
    Vec3 point;
    // The slot is tested first because the mesh may be null without one. The destination is looked
    // up afresh each time, since switched obstacles can change which mesh point is nearest.
    agent.requested_ = agent.slot_ >= 0 &&
                       mesh_->FindNearest(agent.destination_, mesh_->settings().destinationExtents,
                                          &ref, &point) &&
                       crowd_->RequestTarget(agent.slot_, ref, point);
    return agent.requested_;
}

bool NavigationWorld::SetDestination(NavMeshAgent& agent, const Vec3& target) {
    if (!IsFinite(target)) {
        log::Error("'{}': NavMeshAgent destination must be finite; ignored", agent.object().name());
        return false;
    }
    // An agent off the mesh refuses the target and keeps its earlier destination.
    if (agent.slot_ < 0) return false;
    // The chase logic asks again every other frame: the same destination keeps its path.
    if (agent.hasDestination_ && SqrLength(target - agent.destination_) < 1e-8f &&
        (agent.requested_ || agent.arrived_ || agent.isStopped))
        return true;
    // Looked up before the agent is changed, so a target away from the mesh leaves the current
    // destination and path as they were.
    NavPolyRef ref = 0;
    Vec3 point;
    if (!mesh_->FindNearest(target, mesh_->settings().destinationExtents, &ref, &point))
        return false;
    // Stores the target as asked for, not the mesh point: the repeat test above compares targets
    // (1e-8 is 0.1 mm squared), and Request looks the point up again.
    agent.destination_ = target;
    agent.hasDestination_ = true;
    agent.arrived_ = false;
    if (agent.isStopped) {
        agent.requested_ = false;  // asked for when the agent goes again
        return true;
    }
    agent.requested_ = crowd_->RequestTarget(agent.slot_, ref, point);
    return agent.requested_;
}

bool NavigationWorld::Warp(NavMeshAgent& agent, const Vec3& position) {
    if (!IsFinite(position)) {
        log::Error("'{}': NavMeshAgent Warp needs a finite position; ignored",
                   agent.object().name());
        return false;
    }
    // Tested ahead of Place, which would take the agent off the mesh on a miss; this way a failed
    // warp leaves it walking where it was. No slot is needed, so a warp also brings back an agent
    // that lost the mesh.
    if (!mesh_ || !mesh_->FindNearest(position - Vec3(0, agent.baseOffset, 0),
                                      mesh_->settings().placementExtents, nullptr, nullptr))
        return false;
    agent.hasDestination_ = false;
    agent.arrived_ = false;
    return Place(agent, position, false);
}

dtCrowdAgent* NavigationWorld::CrowdAgent(const NavMeshAgent& agent) const {
    return agent.slot_ >= 0 && crowd_ ? &crowd_->agent(agent.slot_) : nullptr;
}

// --- the frame --------------------------------------------------------------------------------

void NavigationWorld::BeforePhysics(Engine& engine) {
    if (fallBack_) {
        fallBack_ = false;
        // The mesh test matters when a surface enabled since then has already built one.
        if (!mesh_ && !surfaces_.empty()) BuildFrom(*surfaces_.back());
    }
    if (!mesh_) return;
    // Comes before the time test, so obstacles open and close even in frames where game time
    // stands still.
    PollObstacles();
    const float dt = engine.time().deltaTime();
    if (!(dt > 0)) return;
    // All agents are prepared before the one crowd step, so it sees every change of this frame.
    // The slot is tested again afterwards because Prepare can take an agent off the mesh.
    for (std::size_t i = 0; i < agents_.size(); ++i)
        if (agents_[i]->slot_ >= 0 && !agents_[i]->object().IsDestroyed()) Prepare(*agents_[i]);
    crowd_->Update(dt);
    for (std::size_t i = 0; i < agents_.size(); ++i)
        if (agents_[i]->slot_ >= 0 && !agents_[i]->object().IsDestroyed()) Finish(*agents_[i], dt);
}

void NavigationWorld::PollObstacles() {
    int switched = 0;
    for (std::size_t i = 0; i < obstacles_.size(); ++i) {
        const bool live = NavObstacleLive(obstacles_[i]);
        if (live != mesh_->obstacleActive(i)) switched += mesh_->SetObstacleActive(i, live);
    }
    if (switched == 0) return;
    // Polygons opened or closed: every path is planned again, so one that went around a broken
    // prop goes through where it stood.
    for (NavMeshAgent* agent : agents_) {
        if (agent->slot_ < 0 || !agent->hasDestination_) continue;
        // Agents that had arrived set out again too: a destination under a prop was reached at its
        // edge, and once the prop is gone the nearest mesh point can lie farther in.
        agent->arrived_ = false;
        agent->requested_ = false;
        if (!agent->isStopped) Request(*agent);
    }
}

void NavigationWorld::Prepare(NavMeshAgent& agent) {
    agent.CheckValues();
    const Vec3 now = agent.object().position();
    // Measured from the position last written, so the agent's own walking does not count; only a
    // move of more than 1 mm by other code does.
    if (SqrLength(now - agent.written_) > kMovedDistance * kMovedDistance) {
        const bool going = agent.hasDestination_ && !agent.arrived_;
        if (!Place(agent, now, true)) return;
        // The new slot has no target yet. An agent still under way asks again, while one that had
        // arrived stays where it was put.
        if (going && !agent.isStopped) Request(agent);
    }
    NavAgentParams wanted = agent.Wanted();
    if (agent.requested_) {
        // Avoidance is dropped only in the copy sent to the crowd: with 2.5 m left it is None, and
        // once the request ends the agent's own setting returns. A negative distance does not
        // count as near.
        const float left = NavCrowd::RemainingDistance(crowd_->agent(agent.slot_));
        if (left >= 0.0f && left < kFinalApproach) wanted.avoidance = NavAvoidance::None;
    }
    if (wanted != agent.applied_) {
        agent.applied_ = wanted;
        crowd_->SetParams(agent.slot_, agent.applied_);
    }
    // Only a change of isStopped acts here. Stopping drops the crowd's target but keeps the
    // destination, from which going again asks for a path.
    if (agent.isStopped != agent.appliedStopped_) {
        agent.appliedStopped_ = agent.isStopped;
        if (agent.isStopped) {
            crowd_->ResetTarget(agent.slot_);
            agent.requested_ = false;
        } else if (agent.hasDestination_ && !agent.arrived_) {
            Request(agent);
        }
    }
    if (agent.isStopped) {
        dtCrowdAgent& ag = crowd_->agent(agent.slot_);
        Halt(ag);
        // Taken after any new placement above and before the crowd steps, so Finish can undo
        // pushes from other agents.
        agent.held_ = ToVec3(ag.npos);
    }
}

void NavigationWorld::Finish(NavMeshAgent& agent, float dt) {
    dtCrowdAgent& ag = crowd_->agent(agent.slot_);
    SceneObject& object = agent.object();
    if (!NavCrowd::Walking(ag)) {
        log::Warn(
            "'{}': NavMeshAgent lost the navigation mesh under it; it stays off the mesh "
            "until it is warped or enabled again",
            object.name());
        Unplace(agent);
        return;
    }
    if (agent.isStopped) {
        // Stopped agents hold still, even when others push into them.
        dtVset(ag.npos, agent.held_.x, agent.held_.y, agent.held_.z);
        Halt(ag);
        return;
    }
    // The destination stays, unreached and without a request, so setting the same one again makes
    // a new attempt.
    if (ag.targetState == DT_CROWDAGENT_TARGET_FAILED) agent.requested_ = false;
    if (agent.requested_) {
        const float left = NavCrowd::RemainingDistance(ag);
        // The larger distance counts: a stopping distance of 0 still arrives at 0.05 m, one of 2
        // arrives at 2 m.
        if (left >= 0.0f && left <= std::max(agent.stoppingDistance, kArrivalDistance)) {
            agent.arrived_ = true;
            agent.requested_ = false;
            // Without its target and velocities the agent does not drift on toward the end of the
            // path.
            crowd_->ResetTarget(agent.slot_);
            Halt(ag);
        }
    }
    const Vec3 position = ToVec3(ag.npos) + Vec3(0, agent.baseOffset, 0);
    // Tested before the write, so a bad position never reaches the object.
    if (!IsFinite(position)) {
        if (!agent.badPositionLogged_)
            log::Error("'{}': NavMeshAgent came to a non-finite position; it stays off the mesh",
                       object.name());
        agent.badPositionLogged_ = true;
        Unplace(agent);
        return;
    }
    // An agent that did not move leaves its object untouched. One that has arrived is still
    // written when others push it.
    if (position != agent.written_) {
        object.SetPosition(position);
        agent.written_ = object.position();
    }
    // The limit is for this frame: 120 degrees per second over 0.02 s allows 2.4 degrees.
    if (agent.updateRotation)
        TurnToward(object, ToVec3(ag.vel), glm::radians(agent.angularSpeed) * dt);
}

}  // namespace ps
