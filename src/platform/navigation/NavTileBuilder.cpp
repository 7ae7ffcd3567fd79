/*
 * Prepares a level once, then turns single tiles of it into Detour data on request. Create checks
 * the input, triangulates the floor boxes, lays out the tile grid and grows the obstacle
 * footprints. Build only reads that state, so a tile can be built again with a different set of
 * active obstacles. Within a tile the floor goes from voxels to a compact heightfield, where
 * obstacles are cut out, and on to regions, contours and polygons. A failed step returns an error
 * string, while a tile with nothing to walk on is a success with empty data.
 */
#include "platform/navigation/NavTileBuilder.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

namespace ps {

namespace {

// Limits that keep a build's memory bounded: cells along one side of the level, and tiles.
constexpr double kMaxCellsPerSide = 16384;
constexpr int kMaxTiles = 4096;
// Detour accepts at most six vertices per polygon, so a larger value would make
// dtCreateNavMeshData fail.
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
        // A negative length cast to size_t would become a huge count, so it is treated as zero.
        errors.append(msg, static_cast<std::size_t>(std::max(len, 0)));
    }
};

// The free function is part of the type, so the deleter needs no state, and the many early returns
// in Build release their Recast objects by themselves.
template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactHeightfield =
    std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourSet = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;

std::string Failed(const char* step, int x, int z, const BuildContext& ctx) {
    return fmt::format("tile ({}, {}): {} failed{}{}", x, z, step, ctx.errors.empty() ? "" : ": ",
                       ctx.errors);
}

// An upright box (no rotation) fills whole columns: one span per cell it overlaps, from its
// bottom to its walkable top, the cells Recast's triangle rasteriser would touch, at a fraction
// of the cost.
bool AddBoxSpans(rcContext* ctx, const NavBounds& box, const rcConfig& cfg, rcHeightfield& hf) {
    const float ics = 1.0f / cfg.cs, ich = 1.0f / cfg.ch;
    // Cell ranges are inclusive and clipped to the heightfield. With 0.25 m cells, a box from 1.1
    // m to 2.0 m past bmin covers cells 4 to 8. A box wholly outside ends up with its first cell
    // after its last, and the loops do nothing.
    const int x0 = std::max(0, static_cast<int>(std::floor((box.min.x - cfg.bmin[0]) * ics)));
    const int z0 = std::max(0, static_cast<int>(std::floor((box.min.z - cfg.bmin[2]) * ics)));
    const int x1 =
        std::min(cfg.width - 1, static_cast<int>(std::floor((box.max.x - cfg.bmin[0]) * ics)));
    const int z1 =
        std::min(cfg.height - 1, static_cast<int>(std::floor((box.max.z - cfg.bmin[2]) * ics)));
    const int lo = std::clamp(static_cast<int>(std::floor((box.min.y - cfg.bmin[1]) * ich)), 0,
                              RC_SPAN_MAX_HEIGHT);
    // The top is at least one cell above the bottom, so a box of zero height still leaves a span
    // to walk on: with 0.25 m cells, bottom and top at 1 m both give 4, and the top is raised to
    // 5.
    const int hi = std::clamp(static_cast<int>(std::ceil((box.max.y - cfg.bmin[1]) * ich)), lo + 1,
                              RC_SPAN_MAX_HEIGHT);
    // The climb height is the merge threshold: where boxes overlap and their tops differ by no
    // more than this, the merged span keeps the walkable area. rcAddSpan returns false when it
    // cannot allocate a span.
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
            if (!rcAddSpan(ctx, hf, x, z, static_cast<unsigned short>(lo),
                           static_cast<unsigned short>(hi), RC_WALKABLE_AREA, cfg.walkableClimb))
                return false;
    return true;
}

bool FiniteBox(const NavBox& b) {
    return IsFinite(b.center) && IsFinite(b.rotation) && IsFinite(b.halfExtents);
}

}  // namespace

NavTileData& NavTileData::operator=(NavTileData&& o) noexcept {
    // Moving a tile onto itself must do nothing, since freeing data_ first would destroy the data
    // being moved.
    if (this != &o) {
        if (data_) dtFree(data_);
        data_ = std::exchange(o.data_, nullptr);
        // The source keeps its old size, which is harmless to empty() because that looks at the
        // pointer alone.
        size_ = o.size_;
    }
    return *this;
}

NavTileData::~NavTileData() {
    if (data_) dtFree(data_);
}

tl::expected<NavTileBuilder, std::string> NavTileBuilder::Create(const NavMeshSettings& settings,
                                                                 const NavGeometry& geometry) {
    // The settings are checked before the code below divides by the cell and tile sizes.
    if (std::string error = settings.Validate(); !error.empty()) return tl::unexpected(error);
    if (geometry.floors.empty()) return tl::unexpected(std::string("there is no walkable floor"));

    NavTileBuilder b;
    b.settings_ = settings;
    BuildContext ctx;
    // The inverted infinite bounds are replaced by the first floor box, whatever its position.
    NavBounds all{Vec3(INFINITY), Vec3(-INFINITY)};
    for (const NavBox& box : geometry.floors) {
        if (!FiniteBox(box) || glm::any(glm::lessThan(box.halfExtents, Vec3(0.0f))))
            return tl::unexpected(std::string("a floor box has a non-finite or negative size"));
        Floor floor;
        floor.bounds = BoundsOf(box);
        // A quaternion and its negative are the same rotation, hence the absolute value. The dot
        // product is the cosine of half the angle, so the tolerance admits a tilt or turn of about
        // 0.16 degrees. A quarter turn about the up axis does not count as upright.
        floor.upright = std::abs(glm::dot(box.rotation, IdentityQuat())) > 1.0f - 1e-6f;
        AppendBoxTriangles(box, floor.verts, floor.tris);
        // Triangles start as area 0, Recast's null area, and the call below marks just those
        // within the slope limit. The sides and undersides of a box therefore stay unwalkable.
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
    // The cell counts are compared as doubles before they are cast to int, because casting an
    // out-of-range value is undefined. Floors may use half of Recast's span height range, which
    // leaves the other half for the margins added to minY and maxY below.
    if (!IsFinite(size) || cellsX > kMaxCellsPerSide || cellsZ > kMaxCellsPerSide ||
        size.y / settings.cellHeight > RC_SPAN_MAX_HEIGHT / 2)
        return tl::unexpected(fmt::format(
            "the floor spans {} x {} x {} m, more than {} cells of {} m a side (or too tall for "
            "cells {} m high)",
            size.x, size.y, size.z, kMaxCellsPerSide, settings.cellSize, settings.cellHeight));

    Grid& g = b.grid_;
    g.origin = all.min;
    g.tileWidth = settings.tileSize * settings.cellSize;
    // Tiles are rounded up, so the last one may reach past the floor: 100 m in 0.25 m cells is 400
    // cells, and tiles of 64 cells give 6.25, hence 7. The minimum of one covers a floor with no
    // width.
    g.tilesX = std::max(1, static_cast<int>(std::ceil(cellsX / settings.tileSize)));
    g.tilesZ = std::max(1, static_cast<int>(std::ceil(cellsZ / settings.tileSize)));
    if (g.tilesX * g.tilesZ > kMaxTiles)
        return tl::unexpected(
            fmt::format("{} x {} tiles of {} cells is more than {} tiles; use "
                        "larger tiles",
                        g.tilesX, g.tilesZ, settings.tileSize, kMaxTiles));
    // The tiles share this one height range, so heights are rounded to the same steps on both
    // sides of a tile border.
    g.minY = all.min.y - 1.0f;
    g.maxY = all.max.y + settings.agentHeight + 1.0f;

    for (const NavObstacle& o : geometry.obstacles) {
        Obstacle ob;
        // An unusable obstacle fails the whole build here, whereas the scene collector leaves such
        // a collider out and carries on.
        if (!std::isfinite(o.round) || o.round < 0 || !std::isfinite(o.minY) ||
            !std::isfinite(o.maxY) || o.core.empty() ||
            !std::all_of(o.core.begin(), o.core.end(),
                         [](const Vec2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }))
            return tl::unexpected(std::string("an obstacle has a non-finite or empty shape"));
        // Obstacles are marked after the floor has been eroded, so the agent radius has to be part
        // of the footprint already.
        const std::vector<Vec2> footprint = GrownFootprint(o, settings.agentRadius);
        ob.bounds = {Vec3(INFINITY), Vec3(-INFINITY)};
        for (const Vec2& p : footprint) {
            // The y value is a filler: marking takes its height range from hmin and hmax.
            ob.verts.insert(ob.verts.end(), {p.x, 0.0f, p.y});
            ob.bounds.min = glm::min(ob.bounds.min, Vec3(p.x, o.minY, p.y));
            ob.bounds.max = glm::max(ob.bounds.max, Vec3(p.x, o.maxY, p.y));
        }
        // Feet between these heights put the agent's body into the obstacle.
        ob.hmin = o.minY - settings.agentHeight;
        // With an agent 2 m tall that climbs 0.4 m, a prop from 0 to 1 m blocks feet between -2
        // and 0.6 m, so floor at 0 is cut. A prop 0.3 m high stops blocking at -0.1 m, so the
        // floor at 0 stays and the agent steps over it.
        ob.hmax = o.maxY - settings.maxClimb;
        b.obstacles_.push_back(std::move(ob));
    }
    return b;
}

void NavTileBuilder::TilesUnder(std::size_t obstacle, int& x0, int& z0, int& x1, int& z1) const {
    const NavBounds& b = obstacles_[obstacle].bounds;
    // One cell of slack: a footprint edge on a tile border still changes the neighbour.
    const float slack = settings_.cellSize;
    // Clamping sends a footprint beyond the grid to the nearest edge tile, so the range holds at
    // least one tile. With 16 m tiles and 0.25 m cells, a footprint starting at 16.1 m is looked
    // up at 15.85 m and so includes tile 0 as well as tile 1.
    auto tile = [&](float v, float origin, int count) {
        return std::clamp(static_cast<int>(std::floor((v - origin) / grid_.tileWidth)), 0,
                          count - 1);
    };
    x0 = tile(b.min.x - slack, grid_.origin.x, grid_.tilesX);
    x1 = tile(b.max.x + slack, grid_.origin.x, grid_.tilesX);
    z0 = tile(b.min.z - slack, grid_.origin.z, grid_.tilesZ);
    z1 = tile(b.max.z + slack, grid_.origin.z, grid_.tilesZ);
}

// The flags in `active` follow the order of the obstacles given to Create and are indexed without
// a size check, so the vector needs one entry for each of them.
tl::expected<NavTileData, std::string> NavTileBuilder::Build(
    int x, int z, const std::vector<char>& active) const {
    const NavMeshSettings& s = settings_;
    BuildContext ctx;

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Height and radius round up and climb rounds down, so rounding never lets an agent through
    // where it does not fit. With 0.25 m cells, a height of 1.8 m becomes 8 cells and a climb of
    // 0.4 m becomes 1.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // Both region areas are counted in cells, 64 and 400, so the ground they cover changes with
    // the cell size.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = kMaxVertsPerPoly;
    cfg.tileSize = s.tileSize;
    // Erosion needs to see the floor beyond the tile, or the tile's edge would be treated as the
    // end of the floor and a gap would open between neighbours. A radius of 2 cells gives a border
    // of 5, and a tile of 64 cells is then voxelised 74 cells wide.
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
        // Both branches are true on failure. A rotated box goes through its triangles, because its
        // bounds would cover more ground than the box does.
        if (f.upright
                ? !AddBoxSpans(&ctx, f.bounds, cfg, *solid)
                : !rcRasterizeTriangles(
                      &ctx, f.verts.data(), static_cast<int>(f.verts.size() / 3), f.tris.data(),
                      f.areas.data(), static_cast<int>(f.areas.size()), *solid, cfg.walkableClimb))
            return tl::unexpected(Failed("floor voxelisation", x, z, ctx));
    }
    if (!anyFloor) return NavTileData{};
    // Floor edges need no ledge filter: erosion by the agent radius already keeps agents off them.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    // This filter has the last word: a span that the previous one has just made walkable loses
    // that again if the gap above it is lower than an agent.
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    // 2. Open space above the floor, kept an agent radius away from its edges; obstacles cut in.
    CompactHeightfield chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return tl::unexpected(Failed("rcBuildCompactHeightfield", x, z, ctx));
    // The voxels are no longer needed, and freeing them now lowers the peak memory of the steps
    // below.
    solid.reset();
    // Erosion has to come before the obstacles are marked. Their footprints already include the
    // agent radius, and eroding afterwards would keep agents away from them by it twice.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
        return tl::unexpected(Failed("rcErodeWalkableArea", x, z, ctx));
    for (std::size_t i = 0; i < obstacles_.size(); ++i) {
        const Obstacle& o = obstacles_[i];
        if (!active[i] || !o.bounds.Overlaps2D(area)) continue;
        rcMarkConvexPolyArea(&ctx, o.verts.data(), static_cast<int>(o.verts.size() / 3), o.hmin,
                             o.hmax, RC_NULL_AREA, *chf);
    }

    // 3. Regions, contours, polygons.
    bool regions = false;
    // Watershed partitioning needs the distance field first; the other two work straight from the
    // compact heightfield. A value outside the enum leaves `regions` false and is reported as a
    // failure.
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
            regions = rcBuildLayerRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea);
            break;
    }
    if (!regions) return tl::unexpected(Failed("region building", x, z, ctx));
    ContourSet cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return tl::unexpected(Failed("rcBuildContours", x, z, ctx));
    // No contours means that erosion or obstacles removed all of the floor, which is a valid empty
    // tile.
    if (cset->nconts == 0) return NavTileData{};
    PolyMesh pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return tl::unexpected(Failed("rcBuildPolyMesh", x, z, ctx));
    if (pmesh->npolys == 0) return NavTileData{};
    // Vertex indices are 16 bits wide and 0xffff marks an unused one, so it cannot be a real
    // vertex.
    if (pmesh->nverts >= 0xffff)
        return tl::unexpected(fmt::format("tile ({}, {}): {} vertices are more than a tile holds",
                                          x, z, pmesh->nverts));
    // Recast leaves the polygon flags at zero, and a query filter passes over polygons that share
    // no flag with it.
    for (int i = 0; i < pmesh->npolys; ++i)
        if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->flags[i] = kNavWalkableFlag;

    // 4. Detour's tile.
    dtNavMeshCreateParams params{};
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
    // Detour takes the agent's measures in metres, not in the cell counts held by cfg.
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    params.tileX = x;
    // Detour names its second tile coordinate y; here it carries the grid's z.
    params.tileY = z;
    params.tileLayer = 0;
    // The bounds come from the polygon mesh, not from cfg: Recast has taken the border off them,
    // and the vertices are stored relative to this corner.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size))
        return tl::unexpected(fmt::format("tile ({}, {}): dtCreateNavMeshData failed", x, z));
    // NavTileData takes over the buffer Detour allocated and frees it with dtFree.
    return NavTileData(data, size);
}

}  // namespace ps
