// AssetCache: configuration assets (JSON under assets/) loaded once and shared. Keyed by type
// and path; a failed load is not cached, so a fixed file loads on the next try. Each engine keeps
// one among its frame systems (it takes part in no phase), made on first use by Of(engine) over
// the engine's asset root; the running engine's is AssetCache::Current(). Main thread only.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include <tl/expected.hpp>

#include "platform/registry/FieldInfo.h"
#include "platform/scene/FrameSystem.h"

namespace ps {

class AssetCache final : public FrameSystem {
public:
    explicit AssetCache(std::filesystem::path root) : root_(std::move(root)) {}

    static AssetCache& Of(Engine& engine);
    // The cache of the running engine.
    static AssetCache& Current();

    template <typename T>
    tl::expected<std::shared_ptr<const T>, std::string> Load(const std::string& path) {
        const Key key{typeid(T), path};
        if (const auto it = cache_.find(key); it != cache_.end())
            return std::static_pointer_cast<const T>(it->second);
        auto json = ReadAsset(path);
        if (!json) return tl::unexpected(json.error());
        tl::expected<std::shared_ptr<const T>, std::string> asset = T::Load(*json, path);
        if (asset) cache_[key] = *asset;
        return asset;
    }

    void Clear() { cache_.clear(); }

private:
    using Key = std::pair<std::type_index, std::string>;
    tl::expected<Json, std::string> ReadAsset(const std::string& path) const;

    std::filesystem::path root_;
    std::map<Key, std::shared_ptr<const void>> cache_;
};

}  // namespace ps
