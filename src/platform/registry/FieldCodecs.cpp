/*
 * Converts between JSON values and typed fields, passing problems back as text in which an empty
 * string means success. A record is read by matching each JSON key to a field entry and calling
 * that entry's own read function, so nested records and arrays recurse through their codecs.
 * Vectors, rotations and colours go through one float reader that fills the caller's buffer and
 * reports how many numbers it found. An error travels outwards, and each record it passes puts its
 * key in front.
 */
#include "platform/registry/FieldCodecs.h"

#include <fmt/format.h>

namespace ps {

namespace detail {

std::string TypeName(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::number_float:
            return "a number with a fraction";
        // Signed and unsigned integers are separate types in the library, and both end up here.
        default:
            return "a number";
    }
}

// The buffer must hold maxCount floats. It may be partly overwritten when an error is returned, so
// the codecs read into a local array and build their value afterwards.
std::string ReadFloats(const Json& v, float* out, std::size_t minCount, std::size_t maxCount,
                       std::size_t& count) {
    if (v.is_object()) {
        static const char* names[] = {"x", "y", "z", "w"};
        count = 0;
        for (std::size_t i = 0; i < maxCount && i < 4; ++i) {
            const auto it = v.find(names[i]);
            // Stops at the first gap: {"x": 1, "z": 3} gives a count of 1, which the test after
            // the loop refuses.
            if (it == v.end()) break;
            if (!it->is_number()) return std::string("'") + names[i] + "' must be a number";
            out[count] = static_cast<float>(it->get<double>());
            if (!std::isfinite(out[count]))
                return std::string("'") + names[i] + "' is out of range";
            ++count;
        }
        // A count below the object's size means a key that was not consumed: x, y, z and q give 3
        // against 4.
        if (count < minCount || count != v.size()) return "expected the fields x, y, z";
        return {};
    }
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount) {
        return minCount == maxCount
                   ? "expected an array of " + std::to_string(minCount) + " numbers"
                   : "expected an array of " + std::to_string(minCount) + " to " +
                         std::to_string(maxCount) + " numbers";
    }
    count = v.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!v[i].is_number()) return "element " + std::to_string(i) + " must be a number";
        out[i] = static_cast<float>(v[i].get<double>());
        if (!std::isfinite(out[i])) return "element " + std::to_string(i) + " is out of range";
    }
    return {};
}

// Looks one level deep: in [0.5, 2] with a maximum of 1 the 2 is refused, while nested arrays and
// non-numbers pass.
std::string CheckNumberLimits(const Json& v, double min, double max) {
    const auto check = [&](const Json& n) -> std::string {
        if (!n.is_number()) return {};
        const double d = n.get<double>();
        // The negated comparison also refuses NaN, which compares false with everything.
        if (!(d >= min)) return fmt::format("must be at least {}, found {}", min, DescribeJson(n));
        if (!(d <= max)) return fmt::format("must be at most {}, found {}", max, DescribeJson(n));
        return {};
    };
    if (v.is_number()) return check(v);
    if (v.is_array() || v.is_object())
        for (const Json& item : v)
            if (std::string e = check(item); !e.empty()) return "each number " + e;
    return {};
}

std::string CheckItemLimit(const Json& v, std::size_t maxItems) {
    if (v.is_array() && v.size() > maxItems)
        return fmt::format("at most {} items, found {}", maxItems, v.size());
    return {};
}

// Keys absent from the JSON leave their fields untouched, and fields read before an error keep
// their new values. nlohmann::json hands out keys in sorted order, not file order, so no field's
// read may count on the order in the file.
std::string ReadRecord(void* record, const std::vector<FieldInfo>& fields, const Json& v,
                       ReadContext& ctx, const std::string& path) {
    if (!v.is_object()) return "expected an object, found " + TypeName(v);
    for (const auto& [key, value] : v.items()) {
        const FieldInfo* field = nullptr;
        for (const auto& f : fields)
            if (f.name == key) field = &f;
        if (!field) return "unknown field " + QuoteInput(key);
        // Message and path grow separately: a problem in field b of record a comes back as "a: b:
        // ..." while path is extended to end in ".a.b".
        if (auto e = field->read(record, value, ctx, path + "." + key); !e.empty())
            return key + ": " + e;
    }
    return {};
}

Json WriteRecord(const void* record, const std::vector<FieldInfo>& fields) {
    // Starting from an object makes a record without fields come out as {} and not null.
    Json out = Json::object();
    for (const auto& f : fields) out[f.name] = f.write(record);
    return out;
}

// The pointers are untyped, so both must refer to the type these fields were built for.
void CopyRecord(void* d, const void* s, const std::vector<FieldInfo>& fields,
                const RemapTable& remap) {
    for (const auto& f : fields) f.copy(d, s, remap);
}

}  // namespace detail

std::string FieldCodec<Quat>::Read(Quat& out, const Json& v, ReadContext&, const std::string&) {
    float f[4];
    std::size_t n = 0;
    if (auto e = detail::ReadFloats(v, f, 3, 4, n); !e.empty())
        return e + " (Euler degrees [x, y, z] or a quaternion [x, y, z, w])";
    if (n == 3) {
        out = EulerDegrees({f[0], f[1], f[2]});
        return {};
    }
    // In double: the squares of large float components overflow a float.
    const double length = std::sqrt(double(f[0]) * f[0] + double(f[1]) * f[1] +
                                    double(f[2]) * f[2] + double(f[3]) * f[3]);
    if (!(length > 1e-6)) return "a quaternion of length 0 is not a rotation";
    // The constructor takes w first, while the JSON has it last: [0, 0, 3, 4] has length 5 and
    // becomes w 0.8, z 0.6.
    out = Quat(static_cast<float>(f[3] / length), static_cast<float>(f[0] / length),
               static_cast<float>(f[1] / length), static_cast<float>(f[2] / length));
    return {};
}

std::string FieldCodec<Vec2>::Read(Vec2& out, const Json& v, ReadContext&, const std::string&) {
    float f[2];
    std::size_t n = 0;
    if (auto e = detail::ReadFloats(v, f, 2, 2, n); !e.empty()) return e;
    if (!std::isfinite(f[0]) || !std::isfinite(f[1])) return "the numbers are out of range";
    out = Vec2(f[0], f[1]);
    return {};
}

std::string FieldCodec<Color>::Read(Color& out, const Json& v, ReadContext&, const std::string&) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            return "expected \"#rrggbb\" or \"#rrggbbaa\"";
        unsigned channels[4] = {0, 0, 0, 255};
        // Steps through digit pairs: "#ff8000" gives 255, 128 and 0, and alpha keeps its preset
        // 255.
        for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
            const std::string pair = s.substr(i + 1, 2);
            // Checked before std::stoul, which would accept a sign or leading space and throws
            // when it finds no digits.
            if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return QuoteInput(s) + " is not a hexadecimal colour";
            channels[i / 2] = static_cast<unsigned>(std::stoul(pair, nullptr, 16));
        }
        out = Color(channels[0], channels[1], channels[2], channels[3]) / 255.0f;
        return {};
    }
    float f[4] = {0, 0, 0, 1};
    std::size_t n = 0;
    if (auto e = detail::ReadFloats(v, f, 3, 4, n); !e.empty()) return e;
    for (std::size_t i = 0; i < n; ++i)
        if (!(f[i] >= 0.0f && f[i] <= 1.0f)) return "each channel is a number from 0 to 1";
    out = Color(f[0], f[1], f[2], n == 4 ? f[3] : 1.0f);
    return {};
}

}  // namespace ps
