// NavTileBuilder: runs Recast over one tile of a level and hands back the tile's Detour data.
// The level's floor boxes are voxelised (their upward faces up to maxSlope are walkable), the
// walkable area is eroded by the agent radius, and every obstacle that is switched on cuts its
// footprint, grown by the agent radius, out of the floor beneath it; then regions, contours and
// polygons follow (rcCreateHeightfield ... rcBuildPolyMesh, dtCreateNavMeshData). Built once per
// mesh from fixed geometry; Build may run for any tile at any time after. Not thread-safe: one
// build at a time per builder.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavMeshSettings.h"

namespace ps {

// Detour data of one tile (dtAlloc memory); freed unless released to a dtNavMesh.
class NavTileData {
public:
    NavTileData() = default;
    NavTileData(unsigned char* data, int size) : data_(data), size_(size) {}
    NavTileData(NavTileData&& o) noexcept : data_(o.data_), size_(o.size_) { o.data_ = nullptr; }
    NavTileData& operator=(NavTileData&& o) noexcept;
    ~NavTileData();

    bool empty() const { return data_ == nullptr; }
    unsigned char* data() const { return data_; }
    int size() const { return size_; }
    unsigned char* Release() { return std::exchange(data_, nullptr); }

private:
    unsigned char* data_ = nullptr;
    int size_ = 0;
};

// Poly flag of every walkable polygon (queries include it).
inline constexpr unsigned short kNavWalkableFlag = 1;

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
    // The tiles [x0, x1] x [z0, z1] whose polygons an obstacle can change.
    void TilesUnder(std::size_t obstacle, int& x0, int& z0, int& x1, int& z1) const;

    // Builds tile (x, z) with the obstacles whose flag is set in `active` (one per obstacle).
    // Empty data when nothing there is walkable.
    tl::expected<NavTileData, std::string> Build(int x, int z,
                                                 const std::vector<char>& active) const;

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

    NavMeshSettings settings_;
    Grid grid_;
    std::vector<Floor> floors_;
    std::vector<Obstacle> obstacles_;
};

}  // namespace ps
