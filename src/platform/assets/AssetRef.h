// AssetRef<T>: a field that names a configuration asset by its path under assets/ (for example
// "configs/PlayerConfig.json") and holds the loaded, shared, read-only asset. Assets are loaded
// once per engine through its AssetCache while a scene or prefab is read, so a missing or bad
// asset is a load error naming the file and field. T provides
//   static tl::expected<std::shared_ptr<const T>, std::string> Load(const Json&, const std::string& label);
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/assets/AssetCache.h"
#include "platform/registry/FieldCodecs.h"

namespace ps {

template <typename T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::string path, std::shared_ptr<const T> asset)
        : path_(std::move(path)), asset_(std::move(asset)) {}

    const std::string& path() const { return path_; }
    const T* get() const { return asset_.get(); }
    const T* operator->() const { return asset_.get(); }
    const T& operator*() const { return *asset_; }
    explicit operator bool() const { return asset_ != nullptr; }

private:
    std::string path_;
    std::shared_ptr<const T> asset_;
};

template <typename T>
struct FieldCodec<AssetRef<T>> {
    static constexpr FieldKind kKind = FieldKind::String;
    static std::string Read(AssetRef<T>& out, const Json& v, ReadContext&, const std::string&) {
        if (v.is_null()) {
            out = {};
            return {};
        }
        if (!v.is_string()) return "expected an asset path, found " + detail::TypeName(v);
        auto asset = AssetCache::Current().Load<T>(v.get<std::string>());
        if (!asset) return asset.error();
        out = AssetRef<T>(v.get<std::string>(), std::move(*asset));
        return {};
    }
    static Json Write(const AssetRef<T>& r) { return r ? Json(r.path()) : Json(nullptr); }
    static void Copy(AssetRef<T>& d, const AssetRef<T>& s, const RemapTable&) { d = s; }
};

}  // namespace ps
