// NavMesh: a tiled Detour navigation mesh built from a NavGeometry, with the query object that
// puts points onto it. Build() runs Recast over every tile once, with every obstacle's footprint
// left in as polygons of their own; switching an obstacle off (a broken prop) or on again only
// changes those polygons' flags: a polygon is blocked while at least one intact obstacle covers
// it, and every query (and the crowd) leaves blocked polygons out. No tile is ever rebuilt, so
// polygon references stay valid for the mesh's life. Main thread only (one instance per level;
// queries are const).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavMeshCache.h"
#include "platform/navigation/NavMeshSettings.h"
#include "platform/navigation/NavTileBuilder.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace ps {

using NavPolyRef = unsigned int;  // Detour's dtPolyRef (32 bits in this build)

class NavMesh {
public:
    // Builds every tile, or copies them from `cache` when it holds a mesh built from exactly this
    // input (and stores the new tiles there otherwise). The error names what kept the mesh from
    // being built (settings out of range, no floor, a level too large, nothing walkable).
    static tl::expected<std::unique_ptr<NavMesh>, std::string> Build(
        const NavGeometry& geometry, const NavMeshSettings& settings,
        NavMeshCache* cache = nullptr);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    const NavMeshSettings& settings() const { return settings_; }
    dtNavMesh& detour() { return *mesh_; }
    const dtNavMesh& detour() const { return *mesh_; }
    const dtQueryFilter& filter() const { return *filter_; }

    // Obstacles, by their index in the geometry; after Build each is as its `blocking` said.
    std::size_t obstacleCount() const { return active_.size(); }
    bool obstacleActive(std::size_t index) const { return active_[index] != 0; }
    // Returns how many polygons it opened or blocked (0 when nothing changed).
    int SetObstacleActive(std::size_t index, bool active);
    // Polygons opened or blocked since the build.
    std::int64_t polygonsSwitched() const { return switched_; }
    // The footprint polygons: the polygons obstacles cover, and which of them (by their place
    // in footprintPolygons()) an obstacle covers, maybe with others.
    const std::vector<NavPolyRef>& footprintPolygons() const { return footprints_; }
    const std::vector<int>& obstacleFootprints(std::size_t index) const {
        return obstacleFootprints_[index];
    }

    // The mesh point nearest to `p` within the half extents [m]; false when there is none.
    bool FindNearest(const Vec3& p, const Vec3& halfExtents, NavPolyRef* ref, Vec3* point) const;
    // The mesh passes under or over `p`: a mesh point within a centimetre across and within
    // `tolerance` [m] in height.
    bool Covers(const Vec3& p, float tolerance) const;
    // Where walking from the mesh point nearest `from` toward the one nearest `to` ends (both
    // searched within `halfExtents`): the point nearest `to` on the last polygon of the path, which
    // is short of `to` when the way is blocked. Empty when either end is off the mesh.
    std::optional<Vec3> WalkEnd(const Vec3& from, const Vec3& to, const Vec3& halfExtents) const;
    // The first turn of the shortest walk from `from` toward `to` (or its end when it runs
    // straight): where to head now to get there around obstacles. Empty off the mesh.
    std::optional<Vec3> NextWaypoint(const Vec3& from, const Vec3& to,
                                     const Vec3& halfExtents) const;

    int tileCount() const;
    int polygonCount() const;
    // The tiles came from the cache rather than from Recast.
    bool loadedFromCache() const { return fromCache_; }

private:
    // The shortest walk between the mesh points nearest `from` and `to`: its polygons, where it
    // starts, and where it ends (short of `to` when the way is blocked).
    struct Walk {
        static constexpr int kMaxPolygons = 512;
        NavPolyRef polygons[kMaxPolygons];
        int count = 0;
        Vec3 start{0.0f};
        Vec3 end{0.0f};
    };
    bool FindWalk(const Vec3& from, const Vec3& to, const Vec3& halfExtents, Walk& walk) const;

    explicit NavMesh(const NavMeshSettings& settings);
    tl::expected<void, std::string> AddTile(NavTileData data, int x, int z);
    tl::expected<void, std::string> AddTileCopy(const NavMeshCache::Tile& tile);
    std::vector<NavMeshCache::Tile> TileCopies() const;
    // Finds each obstacle's polygons and blocks those an obstacle switched on covers.
    void IndexFootprints();

    NavMeshSettings settings_;
    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh_;
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query_;
    std::unique_ptr<dtQueryFilter> filter_;
    std::vector<char> active_;  // per obstacle
    // Per tile index: the obstacles of each footprint area (NavTileData::covers).
    std::vector<std::vector<std::vector<std::uint32_t>>> covers_;
    std::vector<NavPolyRef> footprints_;
    std::vector<int> blockers_;  // per footprint polygon: the switched-on obstacles covering it
    std::vector<std::vector<int>> obstacleFootprints_;  // per obstacle
    int blockedCount_ = 0;                              // footprint polygons blocked at the build
    std::int64_t switched_ = 0;
    bool fromCache_ = false;
};

}  // namespace ps
