/*
 * Turns boxes, spheres and capsules into the two forms a navigation mesh is built from: triangles
 * for floors and ground-plane footprints for obstacles. The box functions share the corner
 * numbering of BoxCorners, on which the face table depends. Obstacles are reduced to a few core
 * points, a round radius and a height span, and GrownFootprint later expands these into one convex
 * polygon through ConvexHull.
 */
#include "platform/navigation/NavGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace ps {

namespace {

// Points on a circle per obstacle corner; the polygon is circumscribed, so it never cuts in.
constexpr int kCircleSides = 16;

// Positive when o, a, b turn left, zero when they lie on a line: (0,0), (1,0), (1,1) gives 1.
float Cross(const Vec2& o, const Vec2& a, const Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

}  // namespace

void BoxCorners(const NavBox& box, Vec3 (&out)[8]) {
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the signs: corner 5 (bits 0 and 2) is +x, -y, +z.
        const Vec3 sign{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
        out[i] = box.center + box.rotation * (sign * box.halfExtents);
    }
}

NavBounds BoundsOf(const NavBox& box) {
    Vec3 corners[8];
    BoxCorners(box, corners);
    // Starting from a real corner avoids placeholder extremes.
    NavBounds b{corners[0], corners[0]};
    for (const Vec3& c : corners) {
        b.min = glm::min(b.min, c);
        b.max = glm::max(b.max, c);
    }
    return b;
}

void AppendBoxTriangles(const NavBox& box, std::vector<float>& verts, std::vector<int>& tris) {
    Vec3 corners[8];
    BoxCorners(box, corners);
    // Offsets the new indices past the vertices already present: 24 floats in verts make the first
    // new corner number 8.
    const int base = static_cast<int>(verts.size() / 3);
    for (const Vec3& c : corners) verts.insert(verts.end(), {c.x, c.y, c.z});
    // Corner i has bit 0 = +x, bit 1 = +y, bit 2 = +z; each face with its outward local axis.
    struct Face {
        int corners[4];
        Vec3 normal;
    };
    static const Face kFaces[6] = {{{0, 2, 6, 4}, {-1, 0, 0}}, {{1, 5, 7, 3}, {1, 0, 0}},
                                   {{0, 4, 5, 1}, {0, -1, 0}}, {{2, 3, 7, 6}, {0, 1, 0}},
                                   {{0, 1, 3, 2}, {0, 0, -1}}, {{4, 6, 7, 5}, {0, 0, 1}}};
    for (const Face& face : kFaces) {
        const int* f = face.corners;
        const Vec3 outward = box.rotation * face.normal;
        for (const auto& t : {std::array{f[0], f[1], f[2]}, std::array{f[0], f[2], f[3]}}) {
            // Recast takes a triangle's normal as (v1 - v0) x (v2 - v0): make it point outward
            // (also for flat boxes, whose top and bottom faces coincide).
            const Vec3 n = glm::cross(corners[t[1]] - corners[t[0]], corners[t[2]] - corners[t[0]]);
            // Swapping the last two indices reverses the winding. A triangle without area has a
            // zero normal and is left as it is.
            const bool flip = glm::dot(n, outward) < 0.0f;
            tris.insert(tris.end(),
                        {base + t[0], base + (flip ? t[2] : t[1]), base + (flip ? t[1] : t[2])});
        }
    }
}

NavObstacle ObstacleFromBox(const NavBox& box) {
    Vec3 corners[8];
    BoxCorners(box, corners);
    NavObstacle o;
    o.minY = o.maxY = corners[0].y;
    for (const Vec3& c : corners) {
        o.core.push_back({c.x, c.z});
        o.minY = std::min(o.minY, c.y);
        o.maxY = std::max(o.maxY, c.y);
    }
    // Corners above one another project to the same point; an unrotated box leaves four of its
    // eight.
    o.core = ConvexHull(std::move(o.core));
    return o;
}

NavObstacle ObstacleFromSphere(const Vec3& center, float radius) {
    return {{{center.x, center.z}}, radius, center.y - radius, center.y + radius};
}

NavObstacle ObstacleFromCapsule(const Vec3& a, const Vec3& b, float radius) {
    NavObstacle o;
    // An upright capsule has both ends over the same point, so its core shrinks to one point, like
    // a sphere's.
    o.core = ConvexHull({{a.x, a.z}, {b.x, b.z}});
    o.round = radius;
    o.minY = std::min(a.y, b.y) - radius;
    o.maxY = std::max(a.y, b.y) + radius;
    return o;
}

std::vector<Vec2> ConvexHull(std::vector<Vec2> points) {
    std::sort(points.begin(), points.end(),
              [](const Vec2& a, const Vec2& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    // std::unique removes only neighbouring duplicates, so it relies on the sort. One or two
    // remaining points are returned as they are.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) return points;
    // Andrew's monotone chain: lower hull, then upper hull.
    std::vector<Vec2> hull(2 * points.size());
    std::size_t k = 0;
    // Each point first pops the ones that would not make a left turn. Zero counts as no turn, so
    // of (0,0), (1,0), (2,0) the middle one goes.
    for (const Vec2& p : points) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0.0f) --k;
        hull[k++] = p;
    }
    // Walks back from the second-to-last point, since the last already ends the lower hull. The
    // bound `lower` stops the pops from eating into that hull.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0f) --k;
        hull[k++] = points[i];
    }
    // The upper chain ends on the starting point again, so the repeat is cut off. Points all on
    // one line come out as their two ends.
    hull.resize(k - 1);
    return hull;
}

std::vector<Vec2> GrownFootprint(const NavObstacle& obstacle, float margin) {
    const float r = obstacle.round + margin;
    // Nothing to round off, and NaN lands here too: the core's hull is the whole footprint.
    if (!(r > 0.0f)) return ConvexHull(obstacle.core);
    const float step = 2.0f * std::numbers::pi_v<float> / kCircleSides;
    // Pushes the vertices out so that the middle of each side touches the circle: for r = 1 the
    // reach is about 1.02.
    const float reach = r / std::cos(step * 0.5f);
    std::vector<Vec2> points;
    points.reserve(obstacle.core.size() * kCircleSides);
    for (const Vec2& c : obstacle.core)
        for (int i = 0; i < kCircleSides; ++i)
            points.push_back(c + reach * Vec2(std::cos(step * i), std::sin(step * i)));
    // The hull of circles around the core points is the core's hull grown by the circle, so
    // interior core points do no harm.
    return ConvexHull(std::move(points));
}

}  // namespace ps
