/*
 * Turns JSON into layer masks, object references and scene events, and writes or copies events.
 * Readers return an empty string on success and a message otherwise. A reference by id is not
 * looked up during the read: a callback left with ReadContext writes it later through a pointer to
 * the field, so the field must keep its address until then. Prefab names and null are settled at
 * once.
 */
#include "platform/scene/SceneFieldCodecs.h"

#include <fmt/format.h>

#include "platform/registry/JsonInput.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Layers.h"

namespace ps {

namespace detail {

// Reads `component` without testing that it exists, so the caller must have found that key first;
// the size check then leaves `target` as the only other one.
std::string ReadComponentChoice(const Json& v, std::string& typeName) {
    if (v.size() != 2 || !v.contains("target") || !v["component"].is_string())
        return "expected {\"target\": id, \"component\": type name}";
    typeName = v["component"].get<std::string>();
    if (!TypeRegistry::Global().Find(typeName))
        return "unknown component type " + QuoteInput(typeName);
    return {};
}

std::string ReadObjectRef(const Json& v, ReadContext& ctx, const std::string& path,
                          std::function<std::string(SceneObject*)> onResolved) {
    if (v.is_null()) return onResolved(nullptr);
    if (v.is_string()) {
        ctx.Defer(v.get<std::string>(), path, std::move(onResolved));
        return {};
    }
    if (v.is_object() && v.size() == 1 && v.contains("prefab") && v["prefab"].is_string()) {
        auto prefab = ctx.Prefab(v["prefab"].get<std::string>(), path);
        if (!prefab) return prefab.error();
        return onResolved(*prefab);
    }
    return "expected an object id, {\"prefab\": name} or null, found " + detail::TypeName(v);
}

}  // namespace detail

std::string FieldCodec<LayerMask>::Read(LayerMask& out, const Json& v, ReadContext&,
                                        const std::string&) {
    if (v.is_number_integer()) {
        const auto bits = v.get<std::int64_t>();
        // Compared as 64 bits, so that -1 or 4294967296 is refused here and not wrapped by the
        // cast.
        if (bits < 0 || bits > 0xFFFFFFFFll) return "a layer mask must fit in 32 bits";
        out.bits = static_cast<std::uint32_t>(bits);
        return {};
    }
    if (!v.is_array())
        return "expected a bit set or an array of layers, found " + detail::TypeName(v);
    out.bits = 0;
    for (const auto& layer : v) {
        // -1 means no usable layer: an integer out of range and a value that is neither number nor
        // string both end in the message below.
        std::int64_t index = -1;
        if (layer.is_number_integer()) {
            index = IntegerIn(layer, 0, 31).value_or(-1);
        } else if (layer.is_string()) {
            const auto found = Layers::NameToLayer(layer.get<std::string>());
            if (!found) return "unknown layer " + QuoteInput(layer.get<std::string>());
            index = *found;
        }
        if (index < 0 || index > 31) return "a layer is a number from 0 to 31 or a layer name";
        // Layers 0 and 3 give binary 1001, which is 9. A layer listed twice sets the same bit, and
        // an empty array leaves the mask 0.
        out.bits |= 1u << index;
    }
    return {};
}

std::string FieldCodec<SceneEvent>::Read(SceneEvent& out, const Json& v, ReadContext& ctx,
                                         const std::string& path) {
    if (!v.is_array()) return "expected an array of calls, found " + detail::TypeName(v);
    out.calls.clear();
    // Sized before the loop because each callback keeps a pointer to its element, and growing the
    // vector afterwards could move the elements.
    out.calls.resize(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Json& call = v[i];
        const std::string where = fmt::format("[{}]", i);
        if (!call.is_object() || !call.contains("target") || !call["target"].is_string() ||
            !call.contains("op") || !call["op"].is_string())
            return where + ": expected {\"target\": id, \"op\": operation}";
        std::string typeName;
        if (call.contains("component")) {
            if (!call["component"].is_string()) return where + ": 'component' must be a type name";
            typeName = call["component"].get<std::string>();
            if (!TypeRegistry::Global().Find(typeName))
                return where + ": unknown component type " + QuoteInput(typeName);
        }
        const std::string op = call["op"].get<std::string>();
        out.calls[i].operation = op;
        SceneEvent::Call* slot = &out.calls[i];
        ctx.Defer(call["target"].get<std::string>(), path + where,
                  [slot, typeName, op](SceneObject* o) -> std::string {
                      // Takes the first component that has the operation and, if a type was named,
                      // exactly that type name.
                      for (const auto& c : o->components()) {
                          const TypeInfo* t = c->type();
                          if (!t || (!typeName.empty() && t->name != typeName)) continue;
                          if (!t->FindOperation(op)) continue;
                          slot->target = c.get();
                          return {};
                      }
                      return "object " + QuoteInput(o->name()) +
                             " has no component with the operation " + QuoteInput(op);
                  });
    }
    return {};
}

Json FieldCodec<SceneEvent>::Write(const SceneEvent& e) {
    Json out = Json::array();
    for (const auto& call : e.calls) {
        // An empty target is written with empty names, but the call keeps its operation and its
        // place in the array.
        const Component* target = call.target.get();
        out.push_back({{"target", target ? target->object().name() : ""},
                       {"component", target ? std::string(target->typeName()) : ""},
                       {"op", call.operation}});
    }
    return out;
}

void FieldCodec<SceneEvent>::Copy(SceneEvent& d, const SceneEvent& s, const RemapTable& remap) {
    d.calls = s.calls;
    // The plain copy still points at the targets of `s`, so each goes through the remap table.
    // Callbacks subscribed from code are not copied.
    for (auto& call : d.calls) call.target = remap.Map(call.target.get());
}

}  // namespace ps
