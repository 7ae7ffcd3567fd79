/*
 * Turns floor boxes and obstacle footprints into Detour tiles, one grid square at a time. Create
 * checks the input and prepares what the tiles share: floor triangles marked by slope, the tile
 * grid, and footprints grown by the agent radius. Build then runs Recast over one square plus a
 * border, reading that shared state without changing it. Between erosion and region building it
 * calls MarkFootprints, whose area ids keep each overlap of obstacles in polygons of its own.
 * Failures come back as text, while a square with nothing to walk on gives an empty tile and no
 * error.
 */
#include "platform/navigation/NavTileBuilder.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>
#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include "platform/core/Log.h"

namespace ps {

namespace {

// Limits that keep a build's memory bounded: cells along one side of the level, and tiles.
constexpr double kMaxCellsPerSide = 16384;
constexpr int kMaxTiles = 4096;
// Detour's own limit as well: dtCreateNavMeshData refuses polygons with more vertices than this.
constexpr int kMaxVertsPerPoly = 6;

// Collects Recast's error lines; timers stay off (they cost a clock read per phase).
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string errors;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR) return;
        if (!errors.empty()) errors += "; ";
        errors.append(msg, static_cast<std::size_t>(std::max(len, 0)));
    }
};

// The free function is part of the type, so the deleter stores nothing, and each early return in
// Build still releases its Recast objects.
template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactHeightfield =
    std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourSet = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;

// Gives, for example, "tile (2, 3): region building failed", followed by a colon and Recast's
// error lines if it logged any.
std::string Failed(const char* step, int x, int z, const BuildContext& ctx) {
    return fmt::format("tile ({}, {}): {} failed{}{}", x, z, step, ctx.errors.empty() ? "" : ": ",
                       ctx.errors);
}

// An upright box (no rotation) fills whole columns: one span per cell it overlaps, from its
// bottom to its walkable top, the cells Recast's triangle rasteriser would touch, at a fraction
// of the cost.
bool AddBoxSpans(rcContext* ctx, const NavBounds& box, const rcConfig& cfg, rcHeightfield& hf) {
    const float ics = 1.0f / cfg.cs, ich = 1.0f / cfg.ch;
    // Cell ranges are inclusive and clipped to the tile. With 0.25 m cells, a box from 1.1 m to
    // 2.1 m past bmin covers cells 4 to 8. A box wholly outside ends with the first index above
    // the last, and the loops do nothing.
    const int x0 = std::max(0, static_cast<int>(std::floor((box.min.x - cfg.bmin[0]) * ics)));
    const int z0 = std::max(0, static_cast<int>(std::floor((box.min.z - cfg.bmin[2]) * ics)));
    const int x1 =
        std::min(cfg.width - 1, static_cast<int>(std::floor((box.max.x - cfg.bmin[0]) * ics)));
    const int z1 =
        std::min(cfg.height - 1, static_cast<int>(std::floor((box.max.z - cfg.bmin[2]) * ics)));
    const int lo = std::clamp(static_cast<int>(std::floor((box.min.y - cfg.bmin[1]) * ich)), 0,
                              RC_SPAN_MAX_HEIGHT);
    // At least one cell thick, so a floor of zero height still gets a span: 1 m above bmin with
    // 0.1 m cells, lo is 10 and hi becomes 11. Create's height limit keeps lo far below
    // RC_SPAN_MAX_HEIGHT, which std::clamp needs for its bounds to stay in order.
    const int hi = std::clamp(static_cast<int>(std::ceil((box.max.y - cfg.bmin[1]) * ich)), lo + 1,
                              RC_SPAN_MAX_HEIGHT);
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
            if (!rcAddSpan(ctx, hf, x, z, static_cast<unsigned short>(lo),
                           static_cast<unsigned short>(hi), RC_WALKABLE_AREA, cfg.walkableClimb))
                return false;
    return true;
}

// Has to run before the test for negative sizes in Create, because NaN compares false and would
// pass that test.
bool FiniteBox(const NavBox& b) {
    return IsFinite(b.center) && IsFinite(b.rotation) && IsFinite(b.halfExtents);
}

// Layer partitioning merges regions into layers whatever their areas, which would make a
// footprint part of the floor around it: each connected piece of one region and one area becomes
// a region of its own (as the other partitions make them). False when the ids run out.
bool SplitRegionsByArea(rcCompactHeightfield& chf) {
    // Holds the new id of each span, 0 while unvisited. The old ids stay in chf until the fill is
    // over, since the fill compares against them. A region crossed from side to side by one
    // footprint ends as three: floor, footprint, floor.
    std::vector<unsigned short> split(static_cast<std::size_t>(chf.spanCount), 0);
    std::vector<int> stack;
    unsigned short next = 1;
    for (int z = 0; z < chf.height; ++z)
        for (int x = 0; x < chf.width; ++x) {
            const rcCompactCell& c = chf.cells[x + z * chf.width];
            for (int i = static_cast<int>(c.index), end = static_cast<int>(c.index + c.count);
                 i < end; ++i) {
                const unsigned short reg = chf.spans[i].reg;
                // Spans without a region and spans of the tile border keep the id they have.
                if (reg == 0 || (reg & RC_BORDER_REG) || split[i]) continue;
                // RC_BORDER_REG is a flag bit within the id, so an id that reached it would be
                // read as border.
                if (next >= RC_BORDER_REG) return false;
                const unsigned short id = next++;
                split[i] = id;
                // The stack holds triples of span, x and z, which are popped in reverse order.
                stack.assign(1, i);
                stack.push_back(x);
                stack.push_back(z);
                while (!stack.empty()) {
                    const int sz = stack.back();
                    stack.pop_back();
                    const int sx = stack.back();
                    stack.pop_back();
                    const int si = stack.back();
                    stack.pop_back();
                    const rcCompactSpan& span = chf.spans[si];
                    for (int dir = 0; dir < 4; ++dir) {
                        if (rcGetCon(span, dir) == RC_NOT_CONNECTED) continue;
                        const int nx = sx + rcGetDirOffsetX(dir), nz = sz + rcGetDirOffsetY(dir);
                        // A connection is the neighbour's position within its own column, so the
                        // column's first index is added to get the span.
                        const int ni = static_cast<int>(chf.cells[nx + nz * chf.width].index) +
                                       rcGetCon(span, dir);
                        if (split[ni] || chf.spans[ni].reg != reg || chf.areas[ni] != chf.areas[si])
                            continue;
                        // Marked when pushed, not when popped, so that no span enters the stack
                        // twice.
                        split[ni] = id;
                        stack.insert(stack.end(), {ni, nx, nz});
                    }
                }
            }
        }
    for (int i = 0; i < chf.spanCount; ++i)
        if (split[i]) chf.spans[i].reg = split[i];
    // The highest id given out is next - 1, so this bound covers them all.
    chf.maxRegions = next;
    return true;
}

}  // namespace

// The old tile is freed before the new one is taken, hence the self-assignment test. Clearing the
// source pointer leaves a single owner to free the data.
NavTileData& NavTileData::operator=(NavTileData&& o) noexcept {
    if (this != &o) {
        if (data_) dtFree(data_);
        data_ = std::exchange(o.data_, nullptr);
        size_ = o.size_;
        covers = std::move(o.covers);
    }
    return *this;
}

NavTileData::~NavTileData() {
    // The data comes from dtCreateNavMeshData, which allocates through Detour's allocator, so it
    // has to go back through dtFree.
    if (data_) dtFree(data_);
}

tl::expected<NavTileBuilder, std::string> NavTileBuilder::Create(const NavMeshSettings& settings,
                                                                 const NavGeometry& geometry) {
    // Comes first because the cell sizes are divisors further down.
    if (std::string error = settings.Validate(); !error.empty()) return tl::unexpected(error);
    if (geometry.floors.empty()) return tl::unexpected(std::string("there is no walkable floor"));

    NavTileBuilder b;
    b.settings_ = settings;
    BuildContext ctx;
    // Starts inside out, so the first floor box replaces both corners; the check for empty floors
    // above guarantees there is one.
    NavBounds all{Vec3(INFINITY), Vec3(-INFINITY)};
    for (const NavBox& box : geometry.floors) {
        if (!FiniteBox(box) || glm::any(glm::lessThan(box.halfExtents, Vec3(0.0f))))
            return tl::unexpected(std::string("a floor box has a non-finite or negative size"));
        Floor floor;
        floor.bounds = BoundsOf(box);
        // The dot product with the identity is the cosine of half the turning angle, and abs
        // accepts both signs of the same rotation. The margin lets through turns of up to about
        // 0.16 degrees. A box turned by 90 degrees does not count as upright and goes through the
        // triangle rasteriser.
        floor.upright = std::abs(glm::dot(box.rotation, IdentityQuat())) > 1.0f - 1e-6f;
        AppendBoxTriangles(box, floor.verts, floor.tris);
        // Area 0 is not walkable. Only triangles within maxSlope are raised to walkable, so sides
        // and undersides are voxelised as solid matter that nobody can stand on. The result does
        // not depend on the tile, so it is worked out once here.
        floor.areas.assign(floor.tris.size() / 3, 0);
        rcMarkWalkableTriangles(&ctx, settings.maxSlope, floor.verts.data(),
                                static_cast<int>(floor.verts.size() / 3), floor.tris.data(),
                                static_cast<int>(floor.areas.size()), floor.areas.data());
        all.min = glm::min(all.min, floor.bounds.min);
        all.max = glm::max(all.max, floor.bounds.max);
        b.floors_.push_back(std::move(floor));
    }

    const Vec3 size = all.max - all.min;
    const double cellsX = std::ceil(size.x / settings.cellSize);
    const double cellsZ = std::ceil(size.z / settings.cellSize);
    // Checked before the cell counts are cast to int. Half of the span height range is kept free
    // for the margins added to minY and maxY below.
    if (!IsFinite(size) || cellsX > kMaxCellsPerSide || cellsZ > kMaxCellsPerSide ||
        size.y / settings.cellHeight > RC_SPAN_MAX_HEIGHT / 2)
        return tl::unexpected(fmt::format(
            "the floor spans {} x {} x {} m, more than {} cells of {} m a side (or too tall for "
            "cells {} m high)",
            size.x, size.y, size.z, kMaxCellsPerSide, settings.cellSize, settings.cellHeight));

    Grid& g = b.grid_;
    g.origin = all.min;
    g.tileWidth = settings.tileSize * settings.cellSize;
    // Rounded up, and at least 1 so that a floor without width still gets a tile. A 100 m side
    // with 0.25 m cells is 400 cells, and at 48 cells a tile that makes 9 tiles.
    g.tilesX = std::max(1, static_cast<int>(std::ceil(cellsX / settings.tileSize)));
    g.tilesZ = std::max(1, static_cast<int>(std::ceil(cellsZ / settings.tileSize)));
    if (g.tilesX * g.tilesZ > kMaxTiles)
        return tl::unexpected(
            fmt::format("{} x {} tiles of {} cells is more than {} tiles; use "
                        "larger tiles",
                        g.tilesX, g.tilesZ, settings.tileSize, kMaxTiles));
    // All tiles share this vertical range, so heights round to the same voxels on both sides of a
    // tile edge. The top leaves room for an agent standing on the highest floor.
    g.minY = all.min.y - 1.0f;
    g.maxY = all.max.y + settings.agentHeight + 1.0f;

    // A bad obstacle fails the whole build instead of being skipped, so obstacles_ keeps the
    // indices of geometry.obstacles, which the covers lists refer to.
    for (const NavObstacle& o : geometry.obstacles) {
        Obstacle ob;
        if (!std::isfinite(o.round) || o.round < 0 || !std::isfinite(o.minY) ||
            !std::isfinite(o.maxY) || o.core.empty() ||
            !std::all_of(o.core.begin(), o.core.end(),
                         [](const Vec2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }))
            return tl::unexpected(std::string("an obstacle has a non-finite or empty shape"));
        // Erosion in Build only keeps agents off floor edges, so the distance to an obstacle has
        // to be part of its footprint.
        const std::vector<Vec2> footprint = GrownFootprint(o, settings.agentRadius);
        ob.bounds = {Vec3(INFINITY), Vec3(-INFINITY)};
        for (const Vec2& p : footprint) {
            ob.verts.insert(ob.verts.end(), {p.x, 0.0f, p.y});
            ob.bounds.min = glm::min(ob.bounds.min, Vec3(p.x, o.minY, p.y));
            ob.bounds.max = glm::max(ob.bounds.max, Vec3(p.x, o.maxY, p.y));
        }
        // Feet between these heights put the agent's body into the obstacle.
        ob.hmin = o.minY - settings.agentHeight;
        // With an agent 1.8 m high and a climb of 0.4 m, an obstacle from 0 to 1 m blocks feet
        // between -1.8 and 0.6: the floor at 0 is blocked, its top is not. One only 0.3 m high
        // ends at -0.1 and is stepped over; one hanging from 2 m starts at 0.2 and is walked
        // under.
        ob.hmax = o.maxY - settings.maxClimb;
        b.obstacles_.push_back(std::move(ob));
    }
    return b;
}

tl::expected<NavTileData, std::string> NavTileBuilder::Build(int x, int z) const {
    const NavMeshSettings& s = settings_;
    BuildContext ctx;

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Height and radius round up and climb rounds down, so voxels never allow more than the
    // settings do. A radius of 0.4 m with 0.25 m cells becomes 2 cells, or 0.5 m.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = kMaxVertsPerPoly;
    cfg.tileSize = s.tileSize;
    // The border lets erosion and regions at the tile's edge see the floor beyond it, so that
    // neighbouring tiles meet. With a radius of 2 cells it is 5, and a 48 cell tile is voxelised
    // as 58 by 58.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + 2 * cfg.borderSize;
    cfg.height = cfg.tileSize + 2 * cfg.borderSize;

    const float border = cfg.borderSize * cfg.cs;
    cfg.bmin[0] = grid_.origin.x + x * grid_.tileWidth - border;
    cfg.bmin[1] = grid_.minY;
    cfg.bmin[2] = grid_.origin.z + z * grid_.tileWidth - border;
    cfg.bmax[0] = grid_.origin.x + (x + 1) * grid_.tileWidth + border;
    cfg.bmax[1] = grid_.maxY;
    cfg.bmax[2] = grid_.origin.z + (z + 1) * grid_.tileWidth + border;
    const NavBounds area{{cfg.bmin[0], cfg.bmin[1], cfg.bmin[2]},
                         {cfg.bmax[0], cfg.bmax[1], cfg.bmax[2]}};

    // 1. Voxelise the floor boxes under this tile (and its border).
    Heightfield solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch))
        return tl::unexpected(Failed("rcCreateHeightfield", x, z, ctx));
    bool anyFloor = false;
    for (const Floor& f : floors_) {
        if (!f.bounds.Overlaps2D(area)) continue;
        anyFloor = true;
        if (f.upright
                ? !AddBoxSpans(&ctx, f.bounds, cfg, *solid)
                : !rcRasterizeTriangles(
                      &ctx, f.verts.data(), static_cast<int>(f.verts.size() / 3), f.tris.data(),
                      f.areas.data(), static_cast<int>(f.areas.size()), *solid, cfg.walkableClimb))
            return tl::unexpected(Failed("floor voxelisation", x, z, ctx));
    }
    // Success with an empty tile: the grid is a rectangle around all floors and may have squares
    // without any.
    if (!anyFloor) return NavTileData{};
    // Floor edges need no ledge filter: erosion by the agent radius already keeps agents off them.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    // Follows the filter above, so that steps it made walkable are also tested for headroom.
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    // 2. Open space above the floor, kept an agent radius away from its edges; obstacles cut in.
    CompactHeightfield chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return tl::unexpected(Failed("rcBuildCompactHeightfield", x, z, ctx));
    // Not needed once the compact field exists; freeing it now lowers the peak memory of the
    // build.
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return tl::unexpected(Failed("rcErodeWalkableArea", x, z, ctx));
    // Comes after erosion, because footprints already include the agent radius and any area cut to
    // null here would be widened a second time. Comes before the regions, because they are split
    // along these areas.
    std::vector<std::vector<std::uint32_t>> covers = MarkFootprints(area, *chf, x, z);
    // 3. Regions, contours, polygons.
    bool regions = false;
    switch (s.partition) {
        case NavPartition::Watershed:
            regions =
                rcBuildDistanceField(&ctx, *chf) &&
                rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea);
            break;
        case NavPartition::Monotone:
            regions = rcBuildRegionsMonotone(&ctx, *chf, cfg.borderSize, cfg.minRegionArea,
                                             cfg.mergeRegionArea);
            break;
        case NavPartition::Layers:
            // Running out of region ids in the split also ends in the error below, without a line
            // from Recast.
            regions = rcBuildLayerRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea) &&
                      SplitRegionsByArea(*chf);
            break;
    }
    if (!regions) return tl::unexpected(Failed("region building", x, z, ctx));
    ContourSet cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return tl::unexpected(Failed("rcBuildContours", x, z, ctx));
    // There was floor, but none of it survived the filters, erosion and region building; that is
    // an empty tile too.
    if (cset->nconts == 0) return NavTileData{};
    PolyMesh pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return tl::unexpected(Failed("rcBuildPolyMesh", x, z, ctx));
    if (pmesh->npolys == 0) return NavTileData{};
    // Polygons store 16-bit vertex indices with 0xffff as the empty mark. Detour would refuse such
    // a tile without a reason, so the count is reported here.
    if (pmesh->nverts >= 0xffff)
        return tl::unexpected(fmt::format("tile ({}, {}): {} vertices are more than a tile holds",
                                          x, z, pmesh->nverts));
    // Every footprint starts blocked; NavMesh opens those whose obstacles are all switched off.
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kNavWalkableFlag
                                                              : kNavWalkableFlag | kNavBlockedFlag;

    // 4. Detour's tile.
    dtNavMeshCreateParams params{};
    // These pointers borrow from pmesh, which must outlive dtCreateNavMeshData; that call copies
    // everything into one block.
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    // No height detail: floors are flat boxes, so Detour's own triangulation of each polygon
    // already has the right heights (and skipping rcBuildPolyMeshDetail saves a tenth).
    params.walkableHeight = s.agentHeight;
    // In metres, unlike the cell counts in cfg.
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    params.tileX = x;
    params.tileY = z;
    params.tileLayer = 0;
    // rcBuildContours has already taken the border off these bounds, and vertices are stored
    // relative to them. The bounds in cfg still include it and would shift the tile by the
    // border's width.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size))
        return tl::unexpected(fmt::format("tile ({}, {}): dtCreateNavMeshData failed", x, z));
    // From here the tile owns the block and frees it.
    NavTileData tile(data, size);
    tile.covers = std::move(covers);
    return tile;
}

// Gives each different overlap of obstacles an area id of its own and returns, for area k, the
// obstacle indices in covers[k - 1]. If obstacles 0 and 1 partly overlap, the sets {0}, {0, 1} and
// {1} get three areas, numbered in scan order, so the shared part can stay blocked while either
// one is on.
std::vector<std::vector<std::uint32_t>> NavTileBuilder::MarkFootprints(const NavBounds& area,
                                                                       rcCompactHeightfield& chf,
                                                                       int x, int z) const {
    // Each span gets the set of obstacles covering it (sets[0] is none); set ids grow as
    // obstacles are added in index order, so a set is found by (set, obstacle) -> set.
    std::vector<std::uint32_t> setOf(static_cast<std::size_t>(chf.spanCount), 0);
    std::vector<std::vector<std::uint32_t>> sets(1);
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> grown;
    BuildContext ctx;
    // Any area but null and walkable: rcMarkConvexPolyArea shows which spans one footprint takes.
    constexpr unsigned char kProbe = 1;
    for (std::size_t i = 0; i < obstacles_.size(); ++i) {
        const Obstacle& o = obstacles_[i];
        if (!o.bounds.Overlaps2D(area)) continue;
        // Leaves null spans alone, so floor lost to erosion stays lost under a footprint.
        rcMarkConvexPolyArea(&ctx, o.verts.data(), static_cast<int>(o.verts.size() / 3), o.hmin,
                             o.hmax, kProbe, chf);
        auto cell = [&](float v, float origin, int count) {
            // Clamped because a footprint may reach past the tile, where there are no columns to
            // read.
            return std::clamp(static_cast<int>(std::floor((v - origin) / chf.cs)), 0, count - 1);
        };
        const int x0 = cell(o.bounds.min.x, chf.bmin[0], chf.width);
        const int x1 = cell(o.bounds.max.x, chf.bmin[0], chf.width);
        const int z0 = cell(o.bounds.min.z, chf.bmin[2], chf.height);
        const int z1 = cell(o.bounds.max.z, chf.bmin[2], chf.height);
        for (int cz = z0; cz <= z1; ++cz)
            for (int cx = x0; cx <= x1; ++cx) {
                const rcCompactCell& c = chf.cells[cx + cz * chf.width];
                for (unsigned s = c.index, end = c.index + c.count; s < end; ++s) {
                    if (chf.areas[s] != kProbe) continue;
                    // Put back at once, so that the next obstacle's probe finds only its own
                    // spans.
                    chf.areas[s] = RC_WALKABLE_AREA;
                    const auto key = std::make_pair(setOf[s], static_cast<std::uint32_t>(i));
                    auto [it, added] =
                        grown.try_emplace(key, static_cast<std::uint32_t>(sets.size()));
                    if (added) {
                        // A copy, because other spans may still belong to the smaller set. The new
                        // set lands at the index that try_emplace has just recorded.
                        std::vector<std::uint32_t> set = sets[setOf[s]];
                        set.push_back(static_cast<std::uint32_t>(i));
                        sets.push_back(std::move(set));
                    }
                    setOf[s] = it->second;
                }
            }
    }
    // Areas in the order the sets first appear; regions (and so polygons) never cross areas.
    std::vector<int> areaOf(sets.size(), -1);
    std::vector<std::vector<std::uint32_t>> covers;
    bool tooMany = false;
    for (int s = 0; s < chf.spanCount; ++s) {
        const std::uint32_t set = setOf[static_cast<std::size_t>(s)];
        // Uncovered spans keep the plain walkable area.
        if (set == 0 || chf.areas[s] == RC_NULL_AREA) continue;
        if (areaOf[set] < 0) {
            if (covers.size() < static_cast<std::size_t>(kNavCoverAreas)) {
                covers.push_back(sets[set]);
                // Taken after the push, so ids start at 1 and 0 stays free for null.
                areaOf[set] = static_cast<int>(covers.size());
            } else {
                // Null is 0, not negative, so later spans of this set skip this branch and are cut
                // out as well.
                areaOf[set] = RC_NULL_AREA;
                tooMany = true;
            }
        }
        // An id may equal kProbe, which is harmless now that probing is over.
        chf.areas[s] = static_cast<unsigned char>(areaOf[set]);
    }
    if (tooMany)
        log::Warn(
            "navigation: tile ({}, {}) has more than {} different overlaps of obstacles; the "
            "rest are cut out for good (smaller tiles would keep them)",
            x, z, kNavCoverAreas);
    return covers;
}

}  // namespace ps
