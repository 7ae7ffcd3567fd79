/*
 * Gathers object ids and waiting references while one file is read, then connects them in
 * ResolveAll, so a reference may name an object that appears later in the file. ResolveAll
 * therefore has to follow every DeclareId and Defer. Failures travel as text that Error prefixes
 * with file and path. RemapTable works separately, translating pointers during a copy.
 */
#include "platform/registry/ReadContext.h"

#include "platform/registry/JsonInput.h"

namespace ps {

namespace {
// Paths of deeply nested objects run to kilobytes; the start and the end say where.
std::string ShortPath(const std::string& path) {
    constexpr std::size_t kHead = 100;
    constexpr std::size_t kTail = 100;
    if (path.size() <= kHead + kTail) return path;
    const auto continuation = [&](std::size_t i) {
        return (static_cast<unsigned char>(path[i]) & 0xC0u) == 0x80u;
    };
    // Both cuts move to a character boundary, head backwards and tail forwards, so neither part
    // exceeds 100 bytes: a 500-byte ASCII path keeps bytes 0-99 and 400-499.
    std::size_t head = kHead;
    while (head > 0 && continuation(head)) --head;
    std::size_t tail = path.size() - kTail;
    while (tail < path.size() && continuation(tail)) ++tail;
    return path.substr(0, head) + " ... " + path.substr(tail);
}
}  // namespace

std::string ReadContext::Error(const std::string& path, const std::string& message) const {
    return file_ + ": " + (path.empty() ? "" : ShortPath(path) + ": ") + message;
}

std::string ReadContext::DeclareId(const std::string& id, SceneObject& object,
                                   const std::string& path) {
    if (!ids_.emplace(id, &object).second)
        return Error(path, "duplicate object id " + QuoteInput(id));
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
    // Stops at the first failure with the queue uncleared. A resolver must not call Defer, which
    // could reallocate pending_ under this loop.
    for (auto& p : pending_) {
        const auto it = ids_.find(p.id);
        if (it == ids_.end()) return Error(p.path, "no object with id " + QuoteInput(p.id));
        if (std::string error = p.resolver(it->second); !error.empty())
            return Error(p.path, error);
    }
    pending_.clear();
    return {};
}

SceneObject* RemapTable::Map(SceneObject* p) const {
    // A pointer that was never added comes back unchanged.
    const auto it = objects_.find(p);
    return it == objects_.end() ? p : it->second;
}

Component* RemapTable::Map(Component* p) const {
    const auto it = components_.find(p);
    return it == components_.end() ? p : it->second;
}

}  // namespace ps
