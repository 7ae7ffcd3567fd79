// NavGeometry: what a navigation mesh is built from, in world space and free of the scene: the
// walkable floor as oriented boxes (their upward faces are walked on) and the obstacles as
// footprints (a convex core in the ground plane grown by a round radius, with a vertical span).
// Agents keep their own radius away from both. Plain values; any thread.
#pragma once

#include <vector>

#include "platform/core/Math.h"

namespace ps {

struct NavBox {
    Vec3 center{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 halfExtents{0.5f};  // [m; each >= 0]
};

// An obstacle seen from above: every ground point within `round` of the convex hull of `core`
// (x, z) is blocked for agents whose feet are between minY - agent height and maxY - max climb.
struct NavObstacle {
    std::vector<Vec2> core;  // (x, z) points; their convex hull is the footprint's core
    float round = 0.0f;      // [m; >= 0]
    float minY = 0.0f;
    float maxY = 0.0f;
    bool blocking = true;  // blocks from the start; NavMesh::SetObstacleActive changes it later
};

// World-space axis-aligned box of the geometry.
struct NavBounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    bool Overlaps2D(const NavBounds& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.z <= o.max.z && o.min.z <= max.z;
    }
};

struct NavGeometry {
    std::vector<NavBox> floors;
    std::vector<NavObstacle> obstacles;
};

// The eight corners of a box.
void BoxCorners(const NavBox& box, Vec3 (&out)[8]);
NavBounds BoundsOf(const NavBox& box);
// The twelve outward-facing triangles of a box, appended as vertices (x, y, z) and indices.
void AppendBoxTriangles(const NavBox& box, std::vector<float>& verts, std::vector<int>& tris);

NavObstacle ObstacleFromBox(const NavBox& box);
NavObstacle ObstacleFromSphere(const Vec3& center, float radius);
// A capsule between the centres of its two end spheres.
NavObstacle ObstacleFromCapsule(const Vec3& a, const Vec3& b, float radius);

// The convex hull of the points, counter-clockwise in (x, z), without collinear points.
std::vector<Vec2> ConvexHull(std::vector<Vec2> points);
// The obstacle's footprint grown by `margin` more: a convex polygon that contains every point
// within round + margin of the core (corners are cut by a circumscribed polygon).
std::vector<Vec2> GrownFootprint(const NavObstacle& obstacle, float margin);

}  // namespace ps
