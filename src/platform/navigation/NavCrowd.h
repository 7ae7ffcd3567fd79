// NavCrowd: DetourCrowd over one NavMesh: agent slots, their steering settings, move requests
// and the per-frame update (path following, local avoidance, separation). It knows nothing of
// scene objects; NavigationWorld maps agents onto it. Main thread only; the mesh must outlive it.
#pragma once

#include <array>
#include <memory>
#include <utility>

#include "platform/core/Math.h"
#include "platform/navigation/NavMesh.h"

class dtCrowd;
struct dtCrowdAgent;

namespace ps {

// How hard an agent works to steer around other agents (more samples cost more time).
enum class NavAvoidance { None, Low, Medium, Good, High };

template <typename E>
struct EnumNames;
template <>
struct EnumNames<NavAvoidance> {
    static constexpr std::array<std::pair<NavAvoidance, const char*>, 5> values{{
        {NavAvoidance::None, "None"},
        {NavAvoidance::Low, "Low"},
        {NavAvoidance::Medium, "Medium"},
        {NavAvoidance::Good, "Good"},
        {NavAvoidance::High, "High"},
    }};
};

struct NavAgentParams {
    float radius = 0.4f;        // [m; > 0, at most NavCrowd::kMaxAgentRadius]
    float height = 1.8f;        // [m; > 0]
    float speed = 3.5f;         // [m/s; >= 0]
    float acceleration = 8.0f;  // [m/s^2; >= 0]
    NavAvoidance avoidance = NavAvoidance::Medium;
    bool operator==(const NavAgentParams&) const = default;
};

class NavCrowd {
public:
    static constexpr float kMaxAgentRadius = 2.0f;

    NavCrowd(NavMesh& mesh, int capacity);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    bool ok() const { return ok_; }
    int capacity() const { return capacity_; }

    // A new agent at `position` (a point on the mesh); -1 when the crowd is full.
    int Add(const Vec3& position, const NavAgentParams& params);
    void Remove(int slot);
    void SetParams(int slot, const NavAgentParams& params);
    // Starts a path toward `target` on polygon `ref`; false when the request was refused.
    bool RequestTarget(int slot, NavPolyRef ref, const Vec3& target);
    // Drops the agent's target: it slows down and stays.
    void ResetTarget(int slot);
    void Update(float dt);

    dtCrowdAgent& agent(int slot);
    // On a polygon of the mesh (not off-mesh, not lost after a tile change).
    static bool Walking(const dtCrowdAgent& agent);
    // Distance along the agent's next corners once they end at its target (its path is found);
    // a negative value while the end is farther or the path is still being searched.
    static float RemainingDistance(const dtCrowdAgent& agent);

private:
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd_;
    int capacity_ = 0;
    bool ok_ = false;
};

}  // namespace ps
