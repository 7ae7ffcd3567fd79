/*
 * Owns the registered type entries and finds them by name or C++ type; both indexes hold plain
 * pointers to entries owned by types_, and a failed lookup gives null.
 */
#include "platform/registry/TypeRegistry.h"

namespace ps {

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    // Linear search in listing order; the first match wins.
    for (const auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

const Operation* TypeInfo::FindOperation(std::string_view operation) const {
    for (const auto& [name, op] : operations)
        if (name == operation) return &op;
    return nullptr;
}

TypeRegistry& TypeRegistry::Global() {
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    // The entry lives on the heap, so this reference and the index pointers survive the move below
    // and later growth of types_.
    TypeInfo& ref = *info;
    byName_[ref.name] = &ref;
    byType_[ref.type] = &ref;
    types_.push_back(std::move(info));
    return ref;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    const auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    const auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    for (const auto& t : types_) out.push_back(t.get());
    return out;
}

}  // namespace ps
