/*
 * Builds the tiled mesh, tracks which obstacles block which polygons, and answers point and path
 * queries. Build fills the mesh from the cache or the tile builder, then IndexFootprints links
 * obstacles to polygons and sets the starting flags. After that, SetObstacleActive changes only
 * counts and flags, and the shared filter makes the queries follow. WalkEnd and NextWaypoint both
 * rest on FindWalk, which in turn places its two ends with FindNearest. Tile slot numbers tie
 * covers_ to Detour's tiles, so both must be filled together.
 */
#include "platform/navigation/NavMesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include <fmt/format.h>
#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "platform/core/Log.h"

namespace ps {

namespace {
// Limits how many nodes one path search may visit; a search that runs out yields a partial path,
// which FindWalk handles like a blocked way.
constexpr int kQueryNodes = 2048;
// Detour splits a 32-bit polygon reference into salt, tile and polygon bits; 22 go to the last two.
constexpr int kTileAndPolyBits = 22;
}  // namespace

NavMesh::NavMesh(const NavMeshSettings& settings)
    : settings_(settings),
      mesh_(dtAllocNavMesh(), dtFreeNavMesh),
      query_(dtAllocNavMeshQuery(), dtFreeNavMeshQuery),
      filter_(std::make_unique<dtQueryFilter>()) {
    // Detour rejects a polygon that has any excluded flag even if an included one is set too, so a
    // blocked polygon may keep its walkable flag.
    filter_->setIncludeFlags(kNavWalkableFlag);
    filter_->setExcludeFlags(kNavBlockedFlag);
}

NavMesh::~NavMesh() = default;

tl::expected<std::unique_ptr<NavMesh>, std::string> NavMesh::Build(const NavGeometry& geometry,
                                                                   const NavMeshSettings& settings,
                                                                   NavMeshCache* cache) {
    auto builder = NavTileBuilder::Create(settings, geometry);
    if (!builder) return tl::unexpected(builder.error());
    std::unique_ptr<NavMesh> nav(new NavMesh(settings));
    // Must be filled before IndexFootprints, which sizes its per-obstacle lists from active_ and
    // sums these 0 / 1 values.
    for (const NavObstacle& o : geometry.obstacles) nav->active_.push_back(o.blocking ? 1 : 0);
    if (!nav->mesh_ || !nav->query_) return tl::unexpected(std::string("out of memory"));

    const NavTileBuilder::Grid& g = builder->grid();
    // Tile slots are rounded up to a power of two so that they fill whole bits of a reference. A 5
    // x 3 grid has 15 tiles, gets 16 slots and uses 4 bits, which leaves 18 bits, or 262144
    // polygons, for each tile.
    const unsigned tiles = std::bit_ceil(static_cast<unsigned>(g.tilesX * g.tilesZ));
    const int tileBits = std::countr_zero(tiles);
    dtNavMeshParams params{};
    params.orig[0] = g.origin.x;
    params.orig[1] = g.origin.y;
    params.orig[2] = g.origin.z;
    params.tileWidth = g.tileWidth;
    params.tileHeight = g.tileWidth;
    params.maxTiles = static_cast<int>(tiles);
    params.maxPolys = 1 << (kTileAndPolyBits - tileBits);
    if (dtStatusFailed(nav->mesh_->init(&params)))
        return tl::unexpected(std::string("dtNavMesh::init failed"));
    nav->covers_.resize(tiles);
    NavMeshCache::Bytes key;
    const std::vector<NavMeshCache::Tile>* cached = nullptr;
    if (cache) {
        key = NavMeshCache::KeyOf(geometry, settings);
        cached = cache->Find(key);
    }
    if (cached) {
        for (const auto& tile : *cached)
            if (auto added = nav->AddTileCopy(tile); !added) return tl::unexpected(added.error());
        nav->fromCache_ = true;
    } else {
        for (int z = 0; z < g.tilesZ; ++z)
            for (int x = 0; x < g.tilesX; ++x) {
                auto data = builder->Build(x, z);
                if (!data) return tl::unexpected(data.error());
                if (auto added = nav->AddTile(std::move(*data), x, z); !added)
                    return tl::unexpected(added.error());
            }
    }
    // Kept as built, before any obstacle that starts switched off opens its polygons.
    std::vector<NavMeshCache::Tile> built;
    if (cache && !cached) built = nav->TileCopies();
    nav->IndexFootprints();
    // Also true for a mesh without polygons, where both counts are 0.
    if (nav->polygonCount() == nav->blockedCount_)
        return tl::unexpected(std::string(
            "nothing is walkable: the floor is covered by obstacles, too steep, or narrower than "
            "two agent radii"));
    if (dtStatusFailed(nav->query_->init(nav->mesh_.get(), kQueryNodes)))
        return tl::unexpected(std::string("dtNavMeshQuery::init failed"));
    // Stored only after every check has passed, so a build that failed leaves nothing in the
    // cache.
    if (cache && !cached) cache->Store(std::move(key), std::move(built));
    return nav;
}

tl::expected<void, std::string> NavMesh::AddTile(NavTileData data, int x, int z) {
    // A tile without data is not an error: it takes no slot in the mesh.
    if (data.empty()) return {};
    dtTileRef ref = 0;
    if (dtStatusFailed(mesh_->addTile(data.data(), data.size(), DT_TILE_FREE_DATA, 0, &ref)))
        return tl::unexpected(fmt::format("tile ({}, {}): dtNavMesh::addTile failed", x, z));
    // DT_TILE_FREE_DATA makes the mesh free the buffer, but only once addTile has succeeded.
    // Releasing it earlier would leave a refused buffer without an owner.
    data.Release();
    // Detour chooses the slot, so the list is filed under the index decoded from the returned
    // reference, not under x and z.
    covers_[mesh_->decodePolyIdTile(ref)] = std::move(data.covers);
    return {};
}

tl::expected<void, std::string> NavMesh::AddTileCopy(const NavMeshCache::Tile& tile) {
    const int size = static_cast<int>(tile.data.size());
    // The mesh writes links and flags into its tile data and later frees it with dtFree, so it
    // needs its own dtAlloc block; the cached bytes stay unchanged. If addTile refuses the block,
    // it is still ours to free.
    auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    if (!data) return tl::unexpected(std::string("out of memory"));
    std::memcpy(data, tile.data.data(), tile.data.size());
    dtTileRef ref = 0;
    if (dtStatusFailed(mesh_->addTile(data, size, DT_TILE_FREE_DATA, 0, &ref))) {
        dtFree(data);
        return tl::unexpected(std::string("a cached tile did not fit the mesh"));
    }
    covers_[mesh_->decodePolyIdTile(ref)] = tile.covers;
    return {};
}

std::vector<NavMeshCache::Tile> NavMesh::TileCopies() const {
    std::vector<NavMeshCache::Tile> tiles;
    const dtNavMesh& mesh = *mesh_;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        // Slots without a header are unused. The rest are copied whole, with the cover list of the
        // same slot.
        if (tile && tile->header)
            tiles.push_back({NavMeshCache::Bytes(tile->data, tile->data + tile->dataSize),
                             covers_[static_cast<std::size_t>(i)]});
    }
    return tiles;
}

// Walks every polygon and records the link both ways: obstacle to polygons, and polygon to its
// number of active obstacles. It only ever opens polygons. Those with a blocker are counted but
// not written, so the tiles must arrive with their footprint polygons already blocked.
void NavMesh::IndexFootprints() {
    obstacleFootprints_.assign(active_.size(), {});
    const dtNavMesh& mesh = *mesh_;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (!tile || !tile->header) continue;
        const auto& covers = covers_[static_cast<std::size_t>(i)];
        const dtPolyRef base = mesh.getPolyRefBase(tile);
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const unsigned area = tile->polys[p].getArea();
            // Areas count from 1, so area 3 uses covers[2]. Area 0 and areas past the end of the
            // list belong to no footprint.
            if (area == 0 || area > covers.size()) continue;
            const int index = static_cast<int>(footprints_.size());
            int blockers = 0;
            for (const std::uint32_t o : covers[area - 1]) {
                if (o >= active_.size()) continue;  // a copy always matches its geometry
                obstacleFootprints_[o].push_back(index);
                blockers += active_[o];
            }
            // The base reference holds the salt and tile bits with the polygon bits at zero, so
            // the polygon's index can simply be or-ed in.
            footprints_.push_back(base | static_cast<dtPolyRef>(p));
            blockers_.push_back(blockers);
            if (blockers == 0)
                mesh_->setPolyFlags(footprints_.back(), kNavWalkableFlag);
            else
                ++blockedCount_;
        }
    }
}

// Flags change only when a polygon's blocker count moves between 0 and 1. With two active
// obstacles over a polygon, switching off the first takes the count from 2 to 1 and changes
// nothing; switching off the second takes it to 0 and opens the polygon.
int NavMesh::SetObstacleActive(std::size_t index, bool active) {
    // Ignoring a repeated request keeps the counts right: switching the same obstacle on twice
    // would otherwise add it twice, and one switch-off could no longer open its polygons.
    if (index >= active_.size() || (active_[index] != 0) == active) return 0;
    active_[index] = active ? 1 : 0;
    int switched = 0;
    for (const int k : obstacleFootprints_[index]) {
        int& blockers = blockers_[static_cast<std::size_t>(k)];
        blockers += active ? 1 : -1;
        if (blockers != (active ? 1 : 0)) continue;  // still covered by another, or already
        // setPolyFlags replaces all flags of the polygon, so the walkable flag is written again
        // when blocking.
        mesh_->setPolyFlags(footprints_[static_cast<std::size_t>(k)],
                            active ? kNavWalkableFlag | kNavBlockedFlag : kNavWalkableFlag);
        ++switched;
    }
    switched_ += switched;
    return switched;
}

bool NavMesh::FindNearest(const Vec3& p, const Vec3& halfExtents, NavPolyRef* ref,
                          Vec3* point) const {
    if (!IsFinite(p)) return false;
    dtPolyRef found = 0;
    float nearest[3] = {p.x, p.y, p.z};
    const float center[3] = {p.x, p.y, p.z};
    const float extents[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
    // Detour reports success with reference 0 when the search box holds no polygon, so both are
    // tested. On failure the outputs are left unwritten.
    if (dtStatusFailed(query_->findNearestPoly(center, extents, filter_.get(), &found, nearest)) ||
        found == 0)
        return false;
    if (ref) *ref = found;
    if (point) *point = {nearest[0], nearest[1], nearest[2]};
    return true;
}

bool NavMesh::Covers(const Vec3& p, float tolerance) const {
    // Agents walk right up to the mesh's edges: a point within a centimetre of a polygon counts.
    constexpr float kEdge = 0.01f;
    Vec3 nearest;
    // The search selects polygons by their bounding boxes, so the point it finds may lie outside
    // the search box. Both distances are therefore measured again, the one across as a circle.
    return FindNearest(p, {2 * kEdge, tolerance, 2 * kEdge}, nullptr, &nearest) &&
           glm::length(Vec2(nearest.x - p.x, nearest.z - p.z)) <= kEdge &&
           std::abs(nearest.y - p.y) <= tolerance;
}

bool NavMesh::FindWalk(const Vec3& from, const Vec3& to, const Vec3& halfExtents,
                       Walk& walk) const {
    NavPolyRef start = 0, goal = 0;
    Vec3 goalPoint;
    if (!FindNearest(from, halfExtents, &start, &walk.start) ||
        !FindNearest(to, halfExtents, &goal, &goalPoint))
        return false;
    // Detour also succeeds with a path that stops short of the goal, so success alone does not
    // mean the goal was reached; the last polygon tells. The points are passed as float arrays
    // starting at x, which relies on Vec3 being three packed floats.
    if (dtStatusFailed(query_->findPath(start, goal, &walk.start.x, &goalPoint.x, filter_.get(),
                                        walk.polygons, &walk.count, Walk::kMaxPolygons)) ||
        walk.count == 0)
        return false;
    // A blocked way ends on its last polygon, at the point nearest the goal.
    walk.end = goalPoint;
    return walk.polygons[walk.count - 1] == goal ||
           dtStatusSucceed(query_->closestPointOnPoly(walk.polygons[walk.count - 1], &goalPoint.x,
                                                      &walk.end.x, nullptr));
}

std::optional<Vec3> NavMesh::WalkEnd(const Vec3& from, const Vec3& to,
                                     const Vec3& halfExtents) const {
    Walk walk;
    if (!FindWalk(from, to, halfExtents, walk)) return std::nullopt;
    return walk.end;
}

std::optional<Vec3> NavMesh::NextWaypoint(const Vec3& from, const Vec3& to,
                                          const Vec3& halfExtents) const {
    Walk walk;
    if (!FindWalk(from, to, halfExtents, walk)) return std::nullopt;
    // Room for the start and two more corners. If neither of those is far enough away, the end of
    // the walk is returned. A longer path fills the array and still counts as success.
    constexpr int kCorners = 3;
    float corners[kCorners * 3];
    int cornerCount = 0;
    if (dtStatusFailed(query_->findStraightPath(&walk.start.x, &walk.end.x, walk.polygons,
                                                walk.count, corners, nullptr, nullptr, &cornerCount,
                                                kCorners)))
        return walk.end;
    // The first corner is the start itself; skip corners right underfoot.
    for (int i = 0; i < cornerCount; ++i) {
        const Vec3 corner(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
        // Measured in the ground plane from the start on the mesh, not from `from`: a corner 0.15
        // m away is passed over and one 1.4 m away is returned.
        if (glm::length(Vec2(corner.x - walk.start.x, corner.z - walk.start.z)) > 0.2f)
            return corner;
    }
    return walk.end;
}

int NavMesh::tileCount() const {
    int n = 0;
    for (int i = 0; i < mesh_->getMaxTiles(); ++i) {
        // Detour's public getTile is the const overload, hence as_const on the mutable mesh.
        const dtMeshTile* tile = std::as_const(*mesh_).getTile(i);
        if (tile && tile->header) ++n;
    }
    return n;
}

// Includes blocked polygons, which is what lets Build compare the total with blockedCount_.
int NavMesh::polygonCount() const {
    int n = 0;
    for (int i = 0; i < mesh_->getMaxTiles(); ++i) {
        const dtMeshTile* tile = std::as_const(*mesh_).getTile(i);
        if (tile && tile->header) n += tile->header->polyCount;
    }
    return n;
}

}  // namespace ps
