// One configurable field of a registered type: how to read it from JSON, write it for the
// inspector and copy it when an object tree is copied.
#pragma once

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ps {

class ReadContext;
class RemapTable;
class SceneObject;
using Json = nlohmann::json;

enum class FieldKind {
    Bool, Int, Float, String, Vec2, Vec3, Quat, Color, Enum, LayerMask,
    ObjectRef, ComponentRef, Array, Record, SceneEvent,
    Json  // a JSON value kept as written (e.g. an inline particle emitter)
};

// `object` points at the owning type (the component as its own type, or the record).
struct FieldInfo {
    std::string name;
    FieldKind kind;
    // Returns an error message (empty when the value was read).
    std::function<std::string(void* object, const Json& value, ReadContext& context,
                              const std::string& path)>
        read;
    std::function<Json(const void* object)> write;
    std::function<void(void* destination, const void* source, const RemapTable& remap)> copy;
    // What the inspector's widgets offer; the checks themselves stay inside `read`.
    double min = -std::numeric_limits<double>::infinity();  // AtLeast, else none
    double max = std::numeric_limits<double>::infinity();   // AtMost, else none
    std::vector<std::string> choices;                       // an enum's value names
    // A reference field's target object (null when it points nowhere); unset for other kinds.
    std::function<const SceneObject*(const void* object)> referenced;
};

}  // namespace ps
