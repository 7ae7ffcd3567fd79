/*
 * Builds each primitive by appending to one MeshData: flat faces come from Quad, caps from Disc
 * and curved sides from Revolve, which turns a profile around Y. Each helper reads the vertex
 * count before it appends and offsets its indices by it, so parts can be added one after another.
 * Parts share no vertices, which keeps the edges between them sharp because each side has its own
 * normal.
 */
#include "platform/render/MeshBuilder.h"

#include <algorithm>
#include <cassert>

#include <glm/gtc/constants.hpp>

namespace ps {

namespace {

// The corners must run counter-clockwise as seen from the side n points to; the winding is not
// derived from n. The quad is split along a-c.
void Quad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (const Vec3& p : {a, b, c, d}) m.vertices.push_back({p, n});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

MeshData Box() {
    MeshData m;
    const float h = 0.5f;
    Quad(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    Quad(m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    Quad(m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
    Quad(m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
    Quad(m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
    Quad(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    return m;
}

MeshData Plane() {
    MeshData m;
    Quad(m, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {-5, 0, -5}, {0, 1, 0});
    return m;
}

// A flat disc at height y facing up (+1) or down (-1).
void Disc(MeshData& m, float y, float radius, float facing, int segments) {
    const auto centre = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({{0, y, 0}, {0, facing, 0}});
    // The first rim point is repeated at the end, so the last triangle needs no wrap-around: 24
    // segments give 25 rim points plus the centre.
    for (int i = 0; i <= segments; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
        m.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)}, {0, facing, 0}});
    }
    for (int i = 0; i < segments; ++i) {
        const std::uint32_t a = centre + 1 + static_cast<std::uint32_t>(i), b = a + 1;
        // The angle grows from +X toward +Z, which is clockwise seen from above, so an upward disc
        // takes b before a and a downward one the reverse.
        if (facing > 0) m.indices.insert(m.indices.end(), {centre, b, a});
        else m.indices.insert(m.indices.end(), {centre, a, b});
    }
}

// A surface of revolution around Y through the profile points (radius, y) listed bottom to top,
// with the given outward normals in the (radius, y) plane.
void Revolve(MeshData& m, const std::vector<Vec2>& profile, const std::vector<Vec2>& normals, int segments) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    const auto rings = static_cast<std::uint32_t>(profile.size());
    for (int s = 0; s <= segments; ++s) {
        const float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
        const float c = std::cos(a), sn = std::sin(a);
        for (std::size_t r = 0; r < profile.size(); ++r) {
            const Vec2 p = profile[r], n = normals[r];
            m.vertices.push_back({{p.x * c, p.y, p.x * sn}, glm::normalize(Vec3(n.x * c, n.y, n.x * sn))});
        }
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
        for (std::uint32_t r = 0; r + 1 < rings; ++r) {
            // Vertices lie column by column, so +1 is the next profile point up and +rings the
            // same point one step around. With base 0, 2 rings, s = 1 and r = 0 the corners are 2,
            // 3, 4 and 5. The extra column at the full turn keeps c and d in range for the last
            // step.
            const std::uint32_t a = base + s * rings + r, b = a + 1, c = a + rings, d = c + 1;
            m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
        }
    }
}

MeshData Cylinder(int segments) {
    MeshData m;
    Revolve(m, {{0.5f, -1.0f}, {0.5f, 1.0f}}, {{1, 0}, {1, 0}}, segments);
    Disc(m, 1.0f, 0.5f, 1.0f, segments);
    Disc(m, -1.0f, 0.5f, -1.0f, segments);
    return m;
}

MeshData Cone(int segments) {
    MeshData m;
    // The side runs along (-0.5, 1), and (1, 0.5) is perpendicular to it.
    const Vec2 n = glm::normalize(Vec2(1.0f, 0.5f));  // slope of radius 0.5 over height 1
    Revolve(m, {{0.5f, -0.5f}, {0.0f, 0.5f}}, {n, n}, segments);
    Disc(m, -0.5f, 0.5f, -1.0f, segments);
    return m;
}

// Sphere of `radius` split at the equator, the halves moved apart by `halfGap` (a capsule).
MeshData RoundShape(float radius, float halfGap, int segments) {
    MeshData m;
    // 24 segments give 12 rings with the equator at i = 6; 10 segments give 5, rounded down to 4.
    const int rings = std::max(4, segments / 2) & ~1;  // even: one ring on the equator
    std::vector<Vec2> profile, normals;
    for (int i = 0; i <= rings; ++i) {
        if (i * 2 == rings) {
            profile.push_back({radius, -halfGap});
            normals.push_back({1, 0});
            // The second equator point makes the capsule's straight wall. A sphere skips it, as it
            // would only add a band of no height.
            if (halfGap > 0.0f) {
                profile.push_back({radius, halfGap});
                normals.push_back({1, 0});
            }
            continue;
        }
        const float t = -glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
        const Vec2 n{std::cos(t), std::sin(t)};
        const float offset = i * 2 < rings ? -halfGap : halfGap;
        // At the poles the float cosine can come out slightly below zero, which would put the
        // point across the axis.
        profile.push_back({std::max(0.0f, n.x * radius), n.y * radius + offset});
        normals.push_back(n);
    }
    Revolve(m, profile, normals, segments);
    return m;
}

}  // namespace

MeshData BuildMesh(MeshKind kind, int segments) {
    // Where asserts are compiled out, the clamp below still keeps the round shapes to at least a
    // triangle around.
    assert(segments >= 3);
    segments = std::max(segments, 3);
    switch (kind) {
        case MeshKind::Box: return Box();
        case MeshKind::Plane: return Plane();
        case MeshKind::Cylinder: return Cylinder(segments);
        case MeshKind::Cone: return Cone(segments);
        case MeshKind::Sphere: return RoundShape(0.5f, 0.0f, segments);
        case MeshKind::Capsule: return RoundShape(0.5f, 0.5f, segments);
    }
    return Box();
}

}  // namespace ps
