/*
 * Drives one DetourCrowd through slot numbers. The constructor sets up the crowd, its filter and
 * its avoidance presets, and reports through ok(), which must be true before the slot methods are
 * called because they use the crowd unchecked. Add and SetParams both pass through ToDetour, so an
 * agent gets the same limits either way. The crowd holds its own copy of the mesh's filter, but
 * the polygon flags it tests stay in the mesh, so a switched obstacle reaches the crowd without
 * any call here.
 */
#include "platform/navigation/NavCrowd.h"

#include <algorithm>
#include <cmath>

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>

namespace ps {

namespace {

dtCrowdAgentParams ToDetour(const NavAgentParams& p) {
    dtCrowdAgentParams d{};
    // The upper limit is the radius the crowd was initialised with. The two ranges below scale
    // with the clamped value: a radius of 0.4 gives a 4.8 m query range and a 12 m path
    // optimization range.
    d.radius = std::clamp(p.radius, 0.01f, NavCrowd::kMaxAgentRadius);
    d.height = p.height;
    d.maxAcceleration = p.acceleration;
    d.maxSpeed = p.speed;
    d.collisionQueryRange = d.radius * 12.0f;
    d.pathOptimizationRange = d.radius * 30.0f;
    d.separationWeight = 2.0f;
    d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_SEPARATION;
    if (p.avoidance != NavAvoidance::None) {
        d.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        // Avoidance levels map to preset slots one lower, since None has no preset: Low (1) uses
        // slot 0 and High (4) uses slot 3 of kPresets.
        d.obstacleAvoidanceType = static_cast<unsigned char>(static_cast<int>(p.avoidance) - 1);
    }
    return d;
}

}  // namespace

NavCrowd::NavCrowd(NavMesh& mesh, int capacity)
    : crowd_(dtAllocCrowd(), dtFreeCrowd), capacity_(capacity) {
    if (!crowd_ || !crowd_->init(capacity, kMaxAgentRadius, &mesh.detour())) return;
    *crowd_->getEditableFilter(0) = mesh.filter();
    // Velocity sampling presets, Low to High: more divisions, rings and depth cost more.
    struct Preset {
        unsigned char divs, rings, depth;
    };
    static constexpr Preset kPresets[4] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 4; ++i) {
        // Starting from the slot's current parameters keeps Detour's values for the fields not set
        // here.
        dtObstacleAvoidanceParams params = *crowd_->getObstacleAvoidanceParams(i);
        params.velBias = 0.5f;
        params.adaptiveDivs = kPresets[i].divs;
        params.adaptiveRings = kPresets[i].rings;
        params.adaptiveDepth = kPresets[i].depth;
        crowd_->setObstacleAvoidanceParams(i, &params);
    }
    ok_ = true;
}

NavCrowd::~NavCrowd() = default;

int NavCrowd::Add(const Vec3& position, const NavAgentParams& params) {
    const dtCrowdAgentParams p = ToDetour(params);
    const float pos[3] = {position.x, position.y, position.z};
    return crowd_->addAgent(pos, &p);
}

void NavCrowd::Remove(int slot) {
    crowd_->removeAgent(slot);
}

void NavCrowd::SetParams(int slot, const NavAgentParams& params) {
    const dtCrowdAgentParams p = ToDetour(params);
    crowd_->updateAgentParameters(slot, &p);
}

bool NavCrowd::RequestTarget(int slot, NavPolyRef ref, const Vec3& target) {
    const float pos[3] = {target.x, target.y, target.z};
    return crowd_->requestMoveTarget(slot, ref, pos);
}

void NavCrowd::ResetTarget(int slot) {
    crowd_->resetMoveTarget(slot);
}

void NavCrowd::Update(float dt) {
    crowd_->update(dt, nullptr);
}

// The slot must lie within the crowd's capacity, because Detour's pointer is dereferenced
// unchecked.
dtCrowdAgent& NavCrowd::agent(int slot) {
    return *crowd_->getEditableAgent(slot);
}

bool NavCrowd::Walking(const dtCrowdAgent& agent) {
    return agent.active && agent.state == DT_CROWDAGENT_STATE_WALKING;
}

float NavCrowd::RemainingDistance(const dtCrowdAgent& agent) {
    if (agent.targetState != DT_CROWDAGENT_TARGET_VALID) return -1.0f;
    // The corridor drops corners closer than a centimetre: none left means the end is reached.
    if (agent.ncorners == 0) return 0.0f;
    // Detour lists only the next few corners. Without the end flag on the last one, their sum
    // would be shorter than the real distance, so it is reported as unknown.
    if (!(agent.cornerFlags[agent.ncorners - 1] & DT_STRAIGHTPATH_END)) return -1.0f;
    float total = 0.0f;
    const float* from = agent.npos;
    for (int i = 0; i < agent.ncorners; ++i) {
        // Height is ignored: corners 3 m and then 4 m further on add up to 7 m, even on a slope.
        total += dtVdist2D(from, &agent.cornerVerts[i * 3]);
        from = &agent.cornerVerts[i * 3];
    }
    return total;
}

}  // namespace ps
