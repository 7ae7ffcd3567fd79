// NavMeshCache: the tiles of meshes already built in this run, kept with the exact input they
// came from (settings and geometry, compared byte for byte), so that activating an unchanged level
// again (every round reloads the game scene) copies its tiles in instead of running Recast. A
// level whose colliders or settings changed in any bit misses and is built. Holds the most
// recently used kCapacity meshes; the process-wide instance is cleared by StaticState::ResetAll.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavMeshSettings.h"

namespace ps {

class NavMeshCache {
public:
    static constexpr std::size_t kCapacity = 8;
    using Bytes = std::vector<unsigned char>;
    // One tile: its Detour data and the obstacles of each footprint area (NavTileData::covers).
    struct Tile {
        Bytes data;
        std::vector<std::vector<std::uint32_t>> covers;
    };

    static NavMeshCache& Global();

    // The input as the cache compares it.
    static Bytes KeyOf(const NavGeometry& geometry, const NavMeshSettings& settings);

    // The tiles (in the order they were added) of the mesh built from `key`, or null. A hit
    // becomes the most recently used entry.
    const std::vector<Tile>* Find(const Bytes& key);
    void Store(Bytes key, std::vector<Tile> tiles);
    void Clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        Bytes key;
        std::vector<Tile> tiles;
    };
    std::list<Entry> entries_;  // most recently used first
};

}  // namespace ps
