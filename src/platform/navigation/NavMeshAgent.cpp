/*
 * Holds one agent's tunable fields and passes its requests to a NavigationWorld, which owns the
 * crowd. Enabling joins the engine's world; disabling, destruction and the destructor leave it.
 * While world_ is set, SetDestination() and Warp() return its answer, and otherwise they return
 * false. CheckValues() keeps unusable numbers out of the fields by putting back the last good
 * ones.
 */
#include "platform/navigation/NavMeshAgent.h"

#include <cmath>
#include <limits>

#include <recastnavigation/DetourCrowd.h>

#include "platform/core/Log.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/scene/Engine.h"

namespace ps {

void NavMeshAgent::Reflect(TypeBuilder<NavMeshAgent>& t) {
    t.Field("speed", &NavMeshAgent::speed).AtLeast(0.0);
    t.Field("angularSpeed", &NavMeshAgent::angularSpeed).AtLeast(0.0);
    t.Field("acceleration", &NavMeshAgent::acceleration).AtLeast(0.0);
    t.Field("stoppingDistance", &NavMeshAgent::stoppingDistance).AtLeast(0.0);
    t.Field("radius", &NavMeshAgent::radius).AtLeast(0.01);
    t.Field("height", &NavMeshAgent::height).AtLeast(0.01);
    t.Field("baseOffset", &NavMeshAgent::baseOffset);
    t.Field("updateRotation", &NavMeshAgent::updateRotation);
    t.Field("isStopped", &NavMeshAgent::isStopped);
    t.Field("avoidance", &NavMeshAgent::avoidance);
}

// Members are initialised in declaration order, so good_ has to stay declared after the fields it
// copies, or it would read values not yet set.
NavMeshAgent::NavMeshAgent()
    : good_{speed, angularSpeed, acceleration, stoppingDistance, radius, height, baseOffset} {}

NavMeshAgent::~NavMeshAgent() {
    if (world_) world_->RemoveAgent(*this);
}

void NavMeshAgent::onEnabled() {
    NavigationWorld::Of(engine()).AddAgent(*this);
}

void NavMeshAgent::onDisabled() {
    if (world_) world_->RemoveAgent(*this);
}

void NavMeshAgent::onDestroyed() {
    if (world_) world_->RemoveAgent(*this);
}

bool NavMeshAgent::isOnNavMesh() const {
    return world_ && slot_ >= 0;
}

Vec3 NavMeshAgent::desiredVelocity() const {
    const dtCrowdAgent* ag = world_ && !isStopped ? world_->CrowdAgent(*this) : nullptr;
    // nvel is Detour's desired velocity after obstacle avoidance; velocity() reads vel, which has
    // the acceleration limit applied.
    return ag ? Vec3(ag->nvel[0], ag->nvel[1], ag->nvel[2]) : Vec3(0.0f);
}

Vec3 NavMeshAgent::velocity() const {
    const dtCrowdAgent* ag = world_ && !isStopped ? world_->CrowdAgent(*this) : nullptr;
    return ag ? Vec3(ag->vel[0], ag->vel[1], ag->vel[2]) : Vec3(0.0f);
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    if (!world_) {
        if (!IsFinite(target))
            log::Error("'{}': NavMeshAgent destination must be finite; ignored", object().name());
        return false;
    }
    return world_->SetDestination(*this, target);
}

void NavMeshAgent::ResetPath() {
    if (world_ && slot_ >= 0 && world_->crowd_) world_->crowd_->ResetTarget(slot_);
    // Cleared even off the mesh, where there is no crowd target to reset. destination_ itself
    // keeps its last value.
    hasDestination_ = false;
    arrived_ = false;
    requested_ = false;
}

bool NavMeshAgent::Warp(const Vec3& position) {
    if (!world_) {
        if (!IsFinite(position))
            log::Error("'{}': NavMeshAgent Warp needs a finite position; ignored", object().name());
        return false;
    }
    return world_->Warp(*this, position);
}

// Binds each field and its last good copy by reference, so one loop can accept or restore them. A
// speed of -1 fails the minimum of 0 and returns to the last accepted speed, 3.5 if it never
// changed.
void NavMeshAgent::CheckValues() {
    struct Check {
        const char* name;
        float& value;
        float& good;
        float min, max;
    };
    constexpr float kAny = std::numeric_limits<float>::infinity();
    Check checks[] = {
        {"speed", speed, good_.speed, 0.0f, kAny},
        {"angularSpeed", angularSpeed, good_.angularSpeed, 0.0f, kAny},
        {"acceleration", acceleration, good_.acceleration, 0.0f, kAny},
        {"stoppingDistance", stoppingDistance, good_.stoppingDistance, 0.0f, kAny},
        {"radius", radius, good_.radius, 0.01f, NavCrowd::kMaxAgentRadius},
        {"height", height, good_.height, 0.01f, 100.0f},
        {"baseOffset", baseOffset, good_.baseOffset, -100.0f, 100.0f},
    };
    bool bad = false;
    for (Check& c : checks) {
        // The finite test matters where the maximum is kAny, since infinity would pass c.value <=
        // c.max.
        if (std::isfinite(c.value) && c.value >= c.min && c.value <= c.max) {
            c.good = c.value;
            continue;
        }
        if (!badValueLogged_ && c.max == kAny)
            log::Error("'{}': NavMeshAgent {} must be finite and at least {}, found {}; kept {}",
                       object().name(), c.name, c.min, c.value, c.good);
        else if (!badValueLogged_)
            log::Error("'{}': NavMeshAgent {} must be between {} and {}, found {}; kept {}",
                       object().name(), c.name, c.min, c.max, c.value, c.good);
        c.value = c.good;
        bad = true;
    }
    // Set after the loop, so each bad field of one pass is logged, while later passes stay quiet
    // until one finds every field good.
    badValueLogged_ = bad;
}

}  // namespace ps
