// The field codecs of the scene's own types: layer masks, references to objects and components,
// and scene events. They sit with the scene, above the type registry, because reading them needs
// scene objects; SceneObject.h includes this header, so every component type has them.
#pragma once

#include <functional>
#include <string>
#include <type_traits>

#include "platform/core/Ref.h"
#include "platform/registry/FieldCodecs.h"
#include "platform/registry/ReadContext.h"
#include "platform/scene/Layers.h"  // masks are also written as layer names
#include "platform/scene/SceneEvent.h"
#include "platform/scene/SceneObject.h"

namespace ps {

namespace detail {
// Checks {"target": id, "component": "Type"} and gives the type name.
std::string ReadComponentChoice(const Json& v, std::string& typeName);
// Reads an object reference; `onResolved` receives the object (or null) once it is known, which
// for an id of the same file is after the whole file is built.
std::string ReadObjectRef(const Json& v, ReadContext& ctx, const std::string& path,
                          std::function<std::string(SceneObject*)> onResolved);
}  // namespace detail

// An integer bit set, or an array of layer numbers and layer names.
template <>
struct FieldCodec<LayerMask> {
    static constexpr FieldKind kKind = FieldKind::LayerMask;
    static std::string Read(LayerMask& out, const Json& v, ReadContext&, const std::string&);
    static Json Write(const LayerMask& m) { return m.bits; }
    static void Copy(LayerMask& d, const LayerMask& s, const RemapTable&) { d = s; }
};

// A reference to an object: the id of an object of the same file, {"prefab": "Name"}, or null.
// Held as a Ref, so it reads as empty once the object is freed.
template <>
struct FieldCodec<Ref<SceneObject>> {
    static constexpr FieldKind kKind = FieldKind::ObjectRef;
    static std::string Read(Ref<SceneObject>& out, const Json& v, ReadContext& ctx,
                            const std::string& path) {
        out.reset();
        Ref<SceneObject>* slot = &out;
        return detail::ReadObjectRef(v, ctx, path, [slot](SceneObject* o) {
            *slot = o;
            return std::string{};
        });
    }
    static Json Write(const Ref<SceneObject>& r) {
        const SceneObject* o = r.get();
        return o ? Json(o->name()) : Json(nullptr);
    }
    static const SceneObject* Target(const Ref<SceneObject>& r) { return r.get(); }
    static void Copy(Ref<SceneObject>& d, const Ref<SceneObject>& s, const RemapTable& remap) {
        d = remap.Map(s.get());
    }
};

// A reference to a component: the first component of the field's type on the named object.
template <typename T>
requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
    static constexpr FieldKind kKind = FieldKind::ComponentRef;
    // An object id (its first component of type T), {"prefab": name}, null, or
    // {"target": id, "component": "Type"}: the first component of that registered type there,
    // for an object that carries several components of one base type.
    static std::string Read(Ref<T>& out, const Json& v, ReadContext& ctx, const std::string& path) {
        out.reset();
        Ref<T>* slot = &out;
        std::string typeName;
        const Json* target = &v;
        if (v.is_object() && v.contains("component")) {
            if (auto e = detail::ReadComponentChoice(v, typeName); !e.empty()) return e;
            target = &v["target"];
        }
        return detail::ReadObjectRef(*target, ctx, path, [slot, typeName](SceneObject* o) {
            T* found = nullptr;
            if (o && typeName.empty()) found = o->GetComponent<T>();
            if (o && !typeName.empty())
                for (const auto& c : o->components())
                    if (c->typeName() == typeName) {
                        found = dynamic_cast<T*>(c.get());
                        break;
                    }
            *slot = found;
            if (o && !found)
                return typeName.empty()
                           ? std::string("object '" + o->name() + "' has no such component")
                           : std::string("object '" + o->name() + "' has no suitable " + typeName);
            return std::string{};
        });
    }
    static Json Write(const Ref<T>& r) {
        const T* c = r.get();
        return c ? Json(c->object().name()) : Json(nullptr);
    }
    static const SceneObject* Target(const Ref<T>& r) {
        const T* c = r.get();
        return c ? &c->object() : nullptr;
    }
    static void Copy(Ref<T>& d, const Ref<T>& s, const RemapTable& remap) {
        T* source = s.get();
        d = source ? static_cast<T*>(remap.Map(static_cast<Component*>(source))) : nullptr;
    }
};

// Scene-configured callbacks: [{"target": "id", "component": "Type", "op": "Operation"}].
template <>
struct FieldCodec<SceneEvent> {
    static constexpr FieldKind kKind = FieldKind::SceneEvent;
    static std::string Read(SceneEvent& out, const Json& v, ReadContext& ctx,
                            const std::string& path);
    static Json Write(const SceneEvent& e);
    static void Copy(SceneEvent& d, const SceneEvent& s, const RemapTable& remap);
};

}  // namespace ps
