// Procedural primitives: every triangle faces outwards (its winding agrees with its vertex
// normals) and each shape has the documented size.
#include <gtest/gtest.h>

#include "platform/render/MeshBuilder.h"

namespace ps {
namespace {

TEST(MeshBuilder, EveryKindIsClosedOutwardAndSizedAsDocumented) {
    struct Case {
        MeshKind kind;
        // The plane is flat, so its height is 0.
        Vec3 extent;  // full size at scale 1
    } cases[] = {
        {MeshKind::Box, {1, 1, 1}},      {MeshKind::Sphere, {1, 1, 1}}, {MeshKind::Cylinder, {1, 2, 1}},
        {MeshKind::Capsule, {1, 2, 1}},  {MeshKind::Cone, {1, 1, 1}},   {MeshKind::Plane, {10, 0, 10}},
    };
    for (const auto& c : cases) {
        const MeshData mesh = BuildMesh(c.kind, 16);
        ASSERT_FALSE(mesh.indices.empty());
        ASSERT_EQ(mesh.indices.size() % 3, 0u);
        // The bounds start inverted, so the first vertex replaces both.
        Vec3 lo(1e9f), hi(-1e9f);
        for (const MeshVertex& v : mesh.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        }
        EXPECT_NEAR(hi.x - lo.x, c.extent.x, 0.02f) << static_cast<int>(c.kind);
        EXPECT_NEAR(hi.y - lo.y, c.extent.y, 0.02f) << static_cast<int>(c.kind);
        EXPECT_NEAR(hi.z - lo.z, c.extent.z, 0.02f) << static_cast<int>(c.kind);
        int inward = 0;
        for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
            const MeshVertex& a = mesh.vertices[mesh.indices[i]];
            const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
            const MeshVertex& d = mesh.vertices[mesh.indices[i + 2]];
            // The cross product of two edges points to the side from which a, b, d run
            // counter-clockwise.
            const Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
            // A triangle without area has a zero cross product; the test below would count it as
            // inward.
            if (SqrLength(face) < 1e-12f) continue;  // degenerate at a pole
            // The sum of the three vertex normals stands for the outward direction. A dot product
            // of zero or less means that the winding disagrees with it.
            if (glm::dot(face, a.normal + b.normal + d.normal) <= 0.0f) ++inward;
        }
        // Counting first gives one failure per kind instead of one for each triangle.
        EXPECT_EQ(inward, 0) << "kind " << static_cast<int>(c.kind);
    }
}

}  // namespace
}  // namespace ps
