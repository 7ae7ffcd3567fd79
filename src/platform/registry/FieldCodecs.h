// How each kind of field is read from JSON, written back for the inspector and copied when an
// object tree is copied. Supported: bool, 32-bit int, float, double, string, Vec2, Vec3, Quat,
// Color, enums (the values listed in EnumNames<E>, by name or number), arrays of any of these and
// plain records with a static Reflect; the codecs of scene types (layer masks, references to
// objects and components, scene events) live with them in platform/scene/SceneFieldCodecs.h.
// Read returns an error message ("" when fine) naming nothing but the problem; the caller
// adds the file and the path. Numbers are refused when they are not finite once converted to the
// field's type (1e39 in a float field), and integers when they do not fit the field.
#pragma once

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/Math.h"
#include "platform/registry/FieldInfo.h"
#include "platform/registry/JsonInput.h"
#include "platform/registry/ReadContext.h"

namespace ps {

class Component;
template <typename T>
class FieldTable;

// Specialise to read and write an enum by name: static constexpr std::array<std::pair<E, const
// char*>, N> values{{...}}; Every enum read from data needs this list: data may name a value or
// give its number, and only listed values are accepted.
template <typename E>
struct EnumNames;

template <typename V>
struct FieldCodec;

namespace detail {
std::string TypeName(const Json& v);
std::string ReadFloats(const Json& v, float* out, std::size_t minCount, std::size_t maxCount,
                       std::size_t& count);
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static constexpr FieldKind kKind = FieldKind::Bool;
    static std::string Read(bool& out, const Json& v, ReadContext&, const std::string&) {
        if (!v.is_boolean()) return "expected true or false, found " + detail::TypeName(v);
        out = v.get<bool>();
        return {};
    }
    static Json Write(bool v) { return v; }
    static void Copy(bool& d, const bool& s, const RemapTable&) { d = s; }
};

template <>
struct FieldCodec<std::int32_t> {
    static constexpr FieldKind kKind = FieldKind::Int;
    static std::string Read(std::int32_t& out, const Json& v, ReadContext&, const std::string&) {
        if (!v.is_number_integer()) return "expected an integer, found " + detail::TypeName(v);
        const auto value = IntegerIn(v, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max());
        if (!value) return "integer " + DescribeJson(v) + " is out of range";
        out = static_cast<std::int32_t>(*value);
        return {};
    }
    static Json Write(std::int32_t v) { return v; }
    static void Copy(std::int32_t& d, const std::int32_t& s, const RemapTable&) { d = s; }
};

template <std::floating_point F>
struct FieldCodec<F> {
    static constexpr FieldKind kKind = FieldKind::Float;
    static std::string Read(F& out, const Json& v, ReadContext&, const std::string&) {
        if (!v.is_number()) return "expected a number, found " + detail::TypeName(v);
        const double value = v.get<double>();
        if (!std::isfinite(static_cast<F>(value))) return "the number is out of range";
        out = static_cast<F>(value);
        return {};
    }
    static Json Write(F v) { return v; }
    static void Copy(F& d, const F& s, const RemapTable&) { d = s; }
};

template <>
struct FieldCodec<std::string> {
    static constexpr FieldKind kKind = FieldKind::String;
    static std::string Read(std::string& out, const Json& v, ReadContext&, const std::string&) {
        if (!v.is_string()) return "expected a string, found " + detail::TypeName(v);
        out = v.get<std::string>();
        return {};
    }
    static Json Write(const std::string& v) { return v; }
    static void Copy(std::string& d, const std::string& s, const RemapTable&) { d = s; }
};

// [x, y] or {"x": .., "y": ..}.
template <>
struct FieldCodec<Vec2> {
    static constexpr FieldKind kKind = FieldKind::Vec2;
    static std::string Read(Vec2& out, const Json& v, ReadContext&, const std::string&);
    static Json Write(const Vec2& v) { return Json::array({v.x, v.y}); }
    static void Copy(Vec2& d, const Vec2& s, const RemapTable&) { d = s; }
};

template <>
struct FieldCodec<Vec3> {
    static constexpr FieldKind kKind = FieldKind::Vec3;
    static std::string Read(Vec3& out, const Json& v, ReadContext&, const std::string&) {
        float f[3];
        std::size_t n = 0;
        if (auto e = detail::ReadFloats(v, f, 3, 3, n); !e.empty()) return e;
        out = Vec3(f[0], f[1], f[2]);
        return {};
    }
    static Json Write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
    static void Copy(Vec3& d, const Vec3& s, const RemapTable&) { d = s; }
};

// [x, y, z] Euler degrees, or [x, y, z, w] quaternion (normalised; all zero is refused).
template <>
struct FieldCodec<Quat> {
    static constexpr FieldKind kKind = FieldKind::Quat;
    static std::string Read(Quat& out, const Json& v, ReadContext&, const std::string&);
    static Json Write(const Quat& q) { return Json::array({q.x, q.y, q.z, q.w}); }
    static void Copy(Quat& d, const Quat& s, const RemapTable&) { d = s; }
};

// [r, g, b], [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static constexpr FieldKind kKind = FieldKind::Color;
    static std::string Read(Color& out, const Json& v, ReadContext&, const std::string&);
    static Json Write(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
    static void Copy(Color& d, const Color& s, const RemapTable&) { d = s; }
};

template <typename E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::values;
};

// A listed name ("Sphere") or the number of a listed value (2).
template <typename E>
requires std::is_enum_v<E>
struct FieldCodec<E> {
    static_assert(NamedEnum<E>, "an enum read from data lists its values in EnumNames<E>");
    static constexpr FieldKind kKind = FieldKind::Enum;
    static std::string Read(E& out, const Json& v, ReadContext&, const std::string&) {
        if (v.is_string()) {
            for (const auto& [value, name] : EnumNames<E>::values)
                if (v.get_ref<const std::string&>() == name) return out = value, std::string{};
            return "unknown value " + QuoteInput(v.get_ref<const std::string&>()) + " (" +
                   Listed() + ")";
        }
        if (!v.is_number_integer()) return "expected an enum value, found " + detail::TypeName(v);
        if (const auto number = IntegerIn(v, std::numeric_limits<std::int64_t>::min(),
                                          std::numeric_limits<std::int64_t>::max()))
            for (const auto& [value, name] : EnumNames<E>::values)
                if (static_cast<std::int64_t>(value) == *number) return out = value, std::string{};
        return "value " + DescribeJson(v) + " is not one of " + Listed();
    }
    static Json Write(E v) {
        for (const auto& [value, name] : EnumNames<E>::values)
            if (value == v) return name;
        return static_cast<std::int64_t>(v);
    }
    static std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (const auto& [value, name] : EnumNames<E>::values) out.emplace_back(name);
        return out;
    }
    // "Box = 0, Cylinder = 1, ..." (a long list ends in "...").
    static std::string Listed() {
        std::string out;
        for (const auto& [value, name] : EnumNames<E>::values) {
            if (out.size() > 100) return out + ", ...";
            out += (out.empty() ? "" : ", ") + std::string(name) + " = " +
                   std::to_string(static_cast<std::int64_t>(value));
        }
        return out;
    }
    static void Copy(E& d, const E& s, const RemapTable&) { d = s; }
};

template <typename V>
struct FieldCodec<std::vector<V>> {
    static constexpr FieldKind kKind = FieldKind::Array;
    static std::string Read(std::vector<V>& out, const Json& v, ReadContext& ctx,
                            const std::string& path) {
        if (!v.is_array()) return "expected an array, found " + detail::TypeName(v);
        // Sized before reading: deferred references point into the elements.
        out.clear();
        out.resize(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            const std::string itemPath = path + "[" + std::to_string(i) + "]";
            if (auto e = FieldCodec<V>::Read(out[i], v[i], ctx, itemPath); !e.empty())
                return fmt::format("[{}]: {}", i, e);
        }
        return {};
    }
    static Json Write(const std::vector<V>& items) {
        Json out = Json::array();
        for (const auto& item : items) out.push_back(FieldCodec<V>::Write(item));
        return out;
    }
    static void Copy(std::vector<V>& d, const std::vector<V>& s, const RemapTable& remap) {
        d.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) FieldCodec<V>::Copy(d[i], s[i], remap);
    }
};

template <typename R>
concept ReflectedRecord =
    std::is_class_v<R> && !std::is_base_of_v<Component, R> && requires(FieldTable<R> & table) {
    R::Reflect(table);
};

namespace detail {
// Limits a registered field may carry (AtLeast / AtMost / AtMostItems): checks a number, or each
// number of a value written as an array or object of numbers (vectors, colours). Returns "" when
// the value keeps to them; other values are left to the field's codec.
std::string CheckNumberLimits(const Json& v, double min, double max);
std::string CheckItemLimit(const Json& v, std::size_t maxItems);

std::string ReadRecord(void* record, const std::vector<FieldInfo>& fields, const Json& v,
                       ReadContext& ctx, const std::string& path);
Json WriteRecord(const void* record, const std::vector<FieldInfo>& fields);
void CopyRecord(void* d, const void* s, const std::vector<FieldInfo>& fields,
                const RemapTable& remap);
}  // namespace detail

template <ReflectedRecord R>
struct FieldCodec<R> {
    static constexpr FieldKind kKind = FieldKind::Record;
    // Defined here rather than out of line: clang refuses an out-of-line member of this
    // partial specialization. FieldTable is complete wherever a record codec is instantiated.
    static const std::vector<FieldInfo>& Fields() {
        static const std::vector<FieldInfo> fields = [] {
            std::vector<FieldInfo> list;
            FieldTable<R> table(list);
            R::Reflect(table);
            return list;
        }();
        return fields;
    }
    static std::string Read(R& out, const Json& v, ReadContext& ctx, const std::string& path) {
        return detail::ReadRecord(&out, Fields(), v, ctx, path);
    }
    static Json Write(const R& r) { return detail::WriteRecord(&r, Fields()); }
    static void Copy(R& d, const R& s, const RemapTable& remap) {
        detail::CopyRecord(&d, &s, Fields(), remap);
    }
};

}  // namespace ps
