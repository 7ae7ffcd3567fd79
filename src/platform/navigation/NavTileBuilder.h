// NavTileBuilder: runs Recast over one tile of a level and hands back the tile's Detour data.
// The level's floor boxes are voxelised (their upward faces up to maxSlope are walkable), the
// walkable area is eroded by the agent radius, and every obstacle's footprint, grown by the agent
// radius, is marked with an area of its own (one per set of obstacles covering a span), so that
// it ends up as polygons of its own that a broken prop opens by their flags; then regions,
// contours and polygons follow (rcCreateHeightfield ... rcBuildPolyMesh, dtCreateNavMeshData).
// Not thread-safe: one build at a time per builder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavMeshSettings.h"

struct rcCompactHeightfield;

namespace ps {

// Detour data of one tile (dtAlloc memory); freed unless released to a dtNavMesh.
class NavTileData {
public:
    NavTileData() = default;
    NavTileData(unsigned char* data, int size) : data_(data), size_(size) {}
    NavTileData(NavTileData&& o) noexcept
        : covers(std::move(o.covers)), data_(std::exchange(o.data_, nullptr)), size_(o.size_) {}
    NavTileData& operator=(NavTileData&& o) noexcept;
    ~NavTileData();

    bool empty() const { return data_ == nullptr; }
    unsigned char* data() const { return data_; }
    int size() const { return size_; }
    unsigned char* Release() { return std::exchange(data_, nullptr); }

    // Which obstacles (indices into the geometry) cover the polygons of area a + 1, for every
    // area below the tile's highest; the other polygons are open floor.
    std::vector<std::vector<std::uint32_t>> covers;

private:
    unsigned char* data_ = nullptr;
    int size_ = 0;
};

// Poly flag of every walkable polygon (queries include it).
inline constexpr unsigned short kNavWalkableFlag = 1;
// Poly flag of a polygon under an intact obstacle (queries exclude it).
inline constexpr unsigned short kNavBlockedFlag = 2;
// Areas 1 to this one are obstacle footprints (0 is Recast's null area, 63 its walkable one).
inline constexpr int kNavCoverAreas = 62;

class NavTileBuilder {
public:
    // The tile grid laid over the floor: tile (0, 0) starts at the floor's lowest x and z.
    struct Grid {
        Vec3 origin{0.0f};
        float tileWidth = 0.0f;  // [m]
        int tilesX = 0, tilesZ = 0;
        float minY = 0.0f, maxY = 0.0f;  // the heights voxelised
    };

    // Checks the settings and the geometry's size; the error names what is wrong.
    static tl::expected<NavTileBuilder, std::string> Create(const NavMeshSettings& settings,
                                                            const NavGeometry& geometry);

    const Grid& grid() const { return grid_; }
    const NavMeshSettings& settings() const { return settings_; }
    std::size_t obstacleCount() const { return obstacles_.size(); }

    // Builds tile (x, z). Polygons under obstacles carry kNavBlockedFlag and an area whose
    // obstacles the data's `covers` lists. Empty data when nothing there is walkable.
    tl::expected<NavTileData, std::string> Build(int x, int z) const;

private:
    struct Floor {
        NavBounds bounds;
        bool upright = false;  // not rotated: voxelised as whole columns
        std::vector<float> verts;
        std::vector<int> tris;
        std::vector<unsigned char> areas;
    };
    struct Obstacle {
        NavBounds bounds;          // of the grown footprint
        std::vector<float> verts;  // grown footprint as (x, 0, z) triples
        float hmin = 0.0f, hmax = 0.0f;
    };

    NavTileBuilder() = default;
    // Gives every span under obstacles the area of its set of obstacles; returns the sets by
    // area (NavTileData::covers).
    std::vector<std::vector<std::uint32_t>> MarkFootprints(const NavBounds& area,
                                                           rcCompactHeightfield& chf, int x,
                                                           int z) const;

    NavMeshSettings settings_;
    Grid grid_;
    std::vector<Floor> floors_;
    std::vector<Obstacle> obstacles_;
};

}  // namespace ps
