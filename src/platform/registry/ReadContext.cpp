#include "platform/registry/ReadContext.h"

namespace ps {

std::string ReadContext::Error(const std::string& path, const std::string& message) const {
    return file_ + ": " + (path.empty() ? "" : path + ": ") + message;
}

std::string ReadContext::DeclareId(const std::string& id, SceneObject& object,
                                   const std::string& path) {
    if (!ids_.emplace(id, &object).second) return Error(path, "duplicate object id '" + id + "'");
    return {};
}

void ReadContext::Defer(std::string id, std::string path, Resolver resolver) {
    pending_.push_back({std::move(id), std::move(path), std::move(resolver)});
}

tl::expected<SceneObject*, std::string> ReadContext::Prefab(const std::string& name,
                                                            const std::string& path) {
    if (!prefabs_) return tl::unexpected(Error(path, "prefabs cannot be used here"));
    auto prefab = prefabs_(name);
    if (!prefab) return tl::unexpected(Error(path, prefab.error()));
    return prefab;
}

std::string ReadContext::ResolveAll() {
    for (auto& p : pending_) {
        const auto it = ids_.find(p.id);
        if (it == ids_.end()) return Error(p.path, "no object with id '" + p.id + "'");
        if (std::string error = p.resolver(it->second); !error.empty())
            return Error(p.path, error);
    }
    pending_.clear();
    return {};
}

SceneObject* RemapTable::Map(SceneObject* p) const {
    const auto it = objects_.find(p);
    return it == objects_.end() ? p : it->second;
}

Component* RemapTable::Map(Component* p) const {
    const auto it = components_.find(p);
    return it == components_.end() ? p : it->second;
}

}  // namespace ps
