/*
 * Turns a build's whole input into a byte string and uses it as the key of a short list of
 * finished tile sets. KeyOf writes the key, Find looks it up and Store files new tiles under it;
 * both compare whole keys, so there is no hash to collide. List order is the record of use: Find
 * and Store put their entry in front, and Store drops the last one when the list is over capacity.
 */
#include "platform/navigation/NavMeshCache.h"

#include <cstring>
#include <type_traits>

#include "platform/core/StaticState.h"

namespace ps {

namespace {

// Bumped whenever the builder would make different tiles from the same input.
constexpr int kBuilderVersion = 2;

template <typename T>
void Put(NavMeshCache::Bytes& out, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    // Grown, then copied into: GCC 12 warns falsely about vector::insert of a byte range.
    const std::size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}

}  // namespace

NavMeshCache& NavMeshCache::Global() {
    static NavMeshCache cache;
    static const bool registered = StaticState::Register([] { cache.Clear(); });
    (void)registered;
    return cache;
}

NavMeshCache::Bytes NavMeshCache::KeyOf(const NavGeometry& geometry,
                                        const NavMeshSettings& settings) {
    Bytes key;
    Put(key, kBuilderVersion);
    const NavMeshSettings& s = settings;
    for (float v : {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope, s.cellSize, s.cellHeight})
        Put(key, v);
    Put(key, s.tileSize);
    Put(key, s.partition);
    Put(key, geometry.floors.size());
    for (const NavBox& b : geometry.floors) {
        Put(key, b.center);
        Put(key, b.rotation);
        Put(key, b.halfExtents);
    }
    Put(key, geometry.obstacles.size());
    for (const NavObstacle& o : geometry.obstacles) {
        // The count goes ahead of the points, so that obstacles with different numbers of points
        // cannot produce the same bytes.
        Put(key, o.core.size());
        for (const Vec2& p : o.core) Put(key, p);
        Put(key, o.round);
        Put(key, o.minY);
        Put(key, o.maxY);
        Put(key, o.blocking);
    }
    return key;
}

const std::vector<NavMeshCache::Tile>* NavMeshCache::Find(const Bytes& key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key != key) continue;
        // Relinks the node without copying tiles; the pointer returned stays good until this entry
        // is replaced, evicted or cleared.
        entries_.splice(entries_.begin(), entries_, it);
        return &entries_.front().tiles;
    }
    return nullptr;
}

void NavMeshCache::Store(Bytes key, std::vector<Tile> tiles) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->key == key) {
            entries_.erase(it);
            break;
        }
    entries_.push_front({std::move(key), std::move(tiles)});
    if (entries_.size() > kCapacity) entries_.pop_back();
}

}  // namespace ps
