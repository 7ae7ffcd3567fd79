// Procedural meshes for the MeshRenderer primitives: positions, normals and triangle indices
// (counter-clockwise seen from outside), built once per kind by the renderer and kept. Sizes at
// scale 1 are listed in MeshRenderer.h. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/MeshRenderer.h"

namespace ps {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
};

// `segments` is the number of steps around round shapes [Limit: >= 3].
MeshData BuildMesh(MeshKind kind, int segments = 24);

}  // namespace ps
