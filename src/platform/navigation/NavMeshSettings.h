// NavMeshSettings: how a navigation mesh is built and searched: the agent it is made for, the
// voxel grid Recast samples the level with, the tiles it is cut into and the search boxes used
// to put points onto it. A default-constructed value is valid; Validate() names the first field
// out of its limits. Plain value; any thread.
#pragma once

#include <array>
#include <string>
#include <utility>

#include "platform/core/Math.h"

namespace ps {

// How Recast cuts the walkable area into regions before they become polygons.
enum class NavPartition {
    Watershed,  // best polygons, slowest
    Monotone,   // fastest, long thin polygons
    Layers,     // between the two; made for small tiles
};

template <typename E>
struct EnumNames;
template <typename T>
class FieldTable;

template <>
struct EnumNames<NavPartition> {
    static constexpr std::array<std::pair<NavPartition, const char*>, 3> values{{
        {NavPartition::Watershed, "Watershed"},
        {NavPartition::Monotone, "Monotone"},
        {NavPartition::Layers, "Layers"},
    }};
};

struct NavMeshSettings {
    float agentRadius = 0.4f;  // distance kept from walls, obstacles and floor edges [m; 0.05-5]
    float agentHeight = 1.8f;  // headroom an agent needs [m; 0.1-20]
    float maxClimb = 0.4f;     // highest step walked up [m; 0-agentHeight]
    float maxSlope = 45.0f;    // steepest walkable floor [degrees; 0-85]
    float cellSize = 0.25f;    // horizontal voxel edge [m; 0.02-2]
    float cellHeight = 0.1f;   // vertical voxel edge [m; 0.01-2]
    int tileSize = 48;         // tile edge [cells; 16-1024]: a broken prop rebuilds 1-4 tiles
    NavPartition partition = NavPartition::Monotone;
    // Half sizes of the boxes searched for the mesh point nearest to an agent being placed
    // (enable, Warp, moved by other code) and to a destination. [m; each 0.01-100]
    Vec3 placementExtents{1.0f, 2.0f, 1.0f};
    Vec3 destinationExtents{5.0f, 4.0f, 5.0f};

    // Empty when every field is within its limits, else "agentRadius must be ..., found ...".
    std::string Validate() const;
    // The fields as scene data lists them (a NavMeshSurface's "settings").
    static void Reflect(FieldTable<NavMeshSettings>& t);
};

}  // namespace ps
