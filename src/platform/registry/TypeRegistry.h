// The type registry: every component type (and every plain record used inside one) is listed
// once, next to the type, in a static Reflect function:
//
//   void ObjectPooler::Reflect(TypeBuilder<ObjectPooler>& t) {
//       t.Field("itemsToPool", &ObjectPooler::itemsToPool);
//       t.Field("DDOL", &ObjectPooler::DDOL);
//   }
//
// From that table the engine loads scenes and prefabs from JSON, copies objects (references that
// point inside the copied subtree are remapped to the copy), runs delayed calls and scene events
// by operation name, and shows fields in the developer inspector. Registration happens at start-up
// on the main thread; lookups afterwards are read-only.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/registry/DataLimits.h"
#include "platform/registry/FieldCodecs.h"
#include "platform/registry/FieldInfo.h"

namespace ps {

class Component;

using Operation = std::function<void(Component&)>;

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::function<void*(Component&)> self;  // the component as its own type, for the fields
    std::uint8_t tickHooks = 7;             // Component::TickHooks the type overrides
    std::vector<FieldInfo> fields;
    std::vector<std::pair<std::string, Operation>> operations;

    const FieldInfo* FindField(std::string_view field) const;
    const Operation* FindOperation(std::string_view operation) const;
};

template <typename T>
class FieldTable;
template <typename T>
class TypeBuilder;

class TypeRegistry {
public:
    // The process-wide registry, filled at start-up by each subsystem's registration function.
    // Never reset: it holds only what registration adds, and registering again is a no-op.
    static TypeRegistry& Global();

    // Registers T under a name; registering the same type again returns the existing entry.
    template <typename T>
    const TypeInfo& Register(std::string name);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    std::vector<const TypeInfo*> All() const;

private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    TypeInfo& Add(std::unique_ptr<TypeInfo> info);
};


// Fields of a component type or record. Fields of a base class are listed by calling the
// base's Reflect from the derived one: member pointers of a base convert to the derived type.
template <typename T>
class FieldTable {
public:
    explicit FieldTable(std::vector<FieldInfo>& fields) : fields_(fields) {}

    template <typename C, typename M>
    FieldTable& Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the field must belong to the type or a base");
        using Codec = FieldCodec<M>;
        FieldInfo info;
        info.name = std::move(name);
        info.kind = Codec::kKind;
        if constexpr (requires { Codec::Names(); }) info.choices = Codec::Names();
        if constexpr (requires(const M& m) { Codec::Target(m); })
            info.referenced = [member](const void* o) {
                return Codec::Target(static_cast<const T*>(o)->*member);
            };
        info.read = [member](void* o, const Json& v, ReadContext& ctx, const std::string& path) {
            return Codec::Read(static_cast<T*>(o)->*member, v, ctx, path);
        };
        info.write = [member](const void* o) {
            return Codec::Write(static_cast<const T*>(o)->*member);
        };
        info.copy = [member](void* d, const void* s, const RemapTable& remap) {
            Codec::Copy(static_cast<T*>(d)->*member, static_cast<const T*>(s)->*member, remap);
        };
        fields_.push_back(std::move(info));
        return *this;
    }

    // Limits for the field just listed, checked when data is read: numbers below `min` or above
    // `max` are refused; for a vector or colour, each of its numbers. Every count, size and
    // duration has both (the upper limits come from DataLimits.h).
    FieldTable& AtLeast(double min) {
        fields_.back().min = min;
        return Check([min](const Json& v) { return detail::CheckNumberLimits(v, min, kNoLimit); });
    }
    FieldTable& AtMost(double max) {
        fields_.back().max = max;
        return Check([max](const Json& v) { return detail::CheckNumberLimits(v, -kNoLimit, max); });
    }
    // Refuses an array field with more than `maxItems` items.
    FieldTable& AtMostItems(std::size_t maxItems) {
        return Check([maxItems](const Json& v) { return detail::CheckItemLimit(v, maxItems); });
    }

private:
    static constexpr double kNoLimit = std::numeric_limits<double>::infinity();

    template <typename Checker>
    FieldTable& Check(Checker check) {
        auto read = std::move(fields_.back().read);
        fields_.back().read = [read, check](void* o, const Json& v, ReadContext& ctx,
                                            const std::string& path) -> std::string {
            if (std::string e = check(v); !e.empty()) return e;
            return read(o, v, ctx, path);
        };
        return *this;
    }

    std::vector<FieldInfo>& fields_;
};

template <typename T>
class TypeBuilder : public FieldTable<T> {
public:
    explicit TypeBuilder(TypeInfo& info) : FieldTable<T>(info.fields), info_(info) {}

    // A named operation without arguments: delayed calls, scene events, animation events.
    template <typename C>
    TypeBuilder& Operation(std::string_view name, void (C::*fn)()) {
        static_assert(std::is_base_of_v<C, T>, "the operation must belong to the type or a base");
        // Filled in place: moving a fresh string into the pair makes GCC 12 warn falsely.
        auto& [opName, call] = info_.operations.emplace_back();
        opName = name;
        call = [fn](Component& c) { (static_cast<T&>(c).*fn)(); };
        return *this;
    }

private:
    TypeInfo& info_;
};

template <typename T>
const TypeInfo& TypeRegistry::Register(std::string name) {
    if (const TypeInfo* existing = Find(typeid(T))) return *existing;
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    info->self = [](Component& c) -> void* { return static_cast<T*>(&c); };
    info->tickHooks = T::template TickHooksOf<T>();  // Component is only declared here
    TypeBuilder<T> builder(*info);
    T::Reflect(builder);
    return Add(std::move(info));
}

}  // namespace ps
