/*
 * Builds a small level with and without a shared cache and checks when a build may reuse cached
 * tiles. Identical input must report a cache hit, and any altered geometry or setting must report
 * a miss. In both situations the resulting Detour tile data is compared byte for byte with another
 * build of the same input, so a wrong reuse shows up even if the flag is right.
 */
#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <recastnavigation/DetourNavMesh.h>

#include "platform/navigation/NavMesh.h"

using namespace ps;

namespace {

// A 40 x 40 m floor (3 x 3 tiles) with a crate, a ball and a barrel.
NavGeometry Level() {
    NavGeometry g;
    g.floors.push_back({{0, -0.5f, 0}, IdentityQuat(), {20, 0.5f, 20}});
    // The order of these pushes matters: the tests address obstacles by index, 0 for the crate, 1
    // for the ball and 2 for the barrel.
    g.obstacles.push_back(ObstacleFromBox({{-5, 0.5f, 3}, EulerDegrees({0, 30, 0}), Vec3(0.5f)}));
    g.obstacles.push_back(ObstacleFromSphere({8, 0.5f, -8}, 0.5f));
    g.obstacles.push_back(ObstacleFromCapsule({0, 0.4f, 12}, {0, 1.2f, 12}, 0.4f));
    return g;
}

// Copies the raw data of each occupied tile slot, skipping slots without a header, so that later
// changes to the mesh don't alter a snapshot.
std::vector<std::vector<unsigned char>> Tiles(const NavMesh& mesh) {
    std::vector<std::vector<unsigned char>> tiles;
    const dtNavMesh& nav = mesh.detour();
    for (int i = 0; i < nav.getMaxTiles(); ++i)
        if (const dtMeshTile* t = nav.getTile(i); t && t->header)
            tiles.emplace_back(t->data, t->data + t->dataSize);
    return tiles;
}

TEST(NavMeshCache, AnUnchangedLevelIsCopiedTileForTileAndItsPropsStillOpen) {
    NavMeshCache cache;
    auto built = NavMesh::Build(Level(), {}, &cache);
    ASSERT_TRUE(built) << built.error();
    EXPECT_FALSE((*built)->loadedFromCache());
    auto copied = NavMesh::Build(Level(), {}, &cache);
    ASSERT_TRUE(copied) << copied.error();
    EXPECT_TRUE((*copied)->loadedFromCache());
    auto uncached = NavMesh::Build(Level(), {});
    EXPECT_EQ(Tiles(**copied), Tiles(**built));
    EXPECT_EQ(Tiles(**uncached), Tiles(**built));  // builds repeat bit for bit

    // Each prop breaking on the copied mesh opens its polygons as on the built one; even the
    // ball's footprint, smaller than the smallest region Recast keeps on open floor.
    const Vec3 props[] = {{-5, 0, 3}, {8, 0, -8}, {0, 0, 12}};
    // Index i picks both the obstacle and its position, so props must keep the order used in
    // Level().
    for (NavMesh* mesh : {built->get(), copied->get()})
        for (std::size_t i = 0; i < std::size(props); ++i) {
            SCOPED_TRACE(i);
            EXPECT_FALSE(mesh->Covers(props[i], 0.2f));
            EXPECT_GT(mesh->SetObstacleActive(i, false), 0);
            EXPECT_TRUE(mesh->Covers(props[i], 0.2f));
        }
    // Both meshes have now had the same three obstacles switched off, so their bytes must agree
    // again.
    EXPECT_EQ(Tiles(**copied), Tiles(**built));
}

TEST(NavMeshCache, AnyChangeToTheInputBuildsAfresh) {
    const struct {
        const char* name;
        std::function<void(NavGeometry&, NavMeshSettings&)> change;
    } cases[] = {
        {"a prop moved a millimetre",
         [](NavGeometry& g, NavMeshSettings&) { g.obstacles[1].core[0].x += 0.001f; }},
        {"a prop switched off",
         [](NavGeometry& g, NavMeshSettings&) { g.obstacles[2].blocking = false; }},
        {"a prop less", [](NavGeometry& g, NavMeshSettings&) { g.obstacles.pop_back(); }},
        {"the floor turned",
         [](NavGeometry& g, NavMeshSettings&) {
             g.floors[0].rotation = EulerDegrees({0, 1, 0});
         }},
        {"another agent radius", [](NavGeometry&, NavMeshSettings& s) { s.agentRadius = 0.5f; }},
        {"another partition",
         [](NavGeometry&, NavMeshSettings& s) { s.partition = NavPartition::Watershed; }},
    };
    NavMeshCache cache;
    // Fills the cache with the unaltered level, which each case then departs from in one respect.
    ASSERT_TRUE(NavMesh::Build(Level(), {}, &cache));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from a new level and default settings keeps one case's change out of the next.
        NavGeometry geometry = Level();
        NavMeshSettings settings;
        c.change(geometry, settings);
        auto mesh = NavMesh::Build(geometry, settings, &cache);
        ASSERT_TRUE(mesh) << mesh.error();
        EXPECT_FALSE((*mesh)->loadedFromCache());
        EXPECT_EQ(Tiles(**mesh), Tiles(**NavMesh::Build(geometry, settings)));
    }
}

}  // namespace
