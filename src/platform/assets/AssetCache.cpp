/*
 * Finds or creates an engine's cache and, when Load misses, reads the JSON file under its root.
 */
#include "platform/assets/AssetCache.h"

#include "platform/registry/JsonInput.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneFile.h"

namespace ps {

AssetCache& AssetCache::Of(Engine& engine) {
    if (auto* cache = engine.GetSystem<AssetCache>()) return *cache;
    return engine.AddSystem<AssetCache>(engine.assetRoot());
}

AssetCache& AssetCache::Current() { return Of(*Engine::Current()); }

tl::expected<Json, std::string> AssetCache::ReadAsset(const std::string& path) const {
    // The empty test must come first, since front() needs a character; the search also rejects
    // names like "a..b.json".
    if (path.empty() || path.find("..") != std::string::npos || path.front() == '/')
        return tl::unexpected(QuoteInput(path) + " is not a path inside the asset folder");
    return ReadJsonFile(root_ / path, CutInput(path));
}

}  // namespace ps
