// Animator parameters: the typed, named values (bool, int, float, trigger) that drive a
// controller's transitions, and the per-animator store that holds their current values.
// Definitions live in the shared controller asset; each Animator owns one value store, built
// from those definitions and reset to their defaults. Main thread only, like the Animator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ps {

enum class ParamType : std::uint8_t { Bool, Int, Float, Trigger };

// "bool", "int", "float", "trigger".
std::string_view ParamTypeName(ParamType type);

// A parameter name hashed once (64-bit xxHash of the UTF-8 name). The same name gives the same
// id in every controller, so a driver can hash its names once and reuse them for all fighters.
struct ParamId {
    std::uint64_t hash = 0;

    static ParamId Of(std::string_view name);
    friend bool operator==(ParamId a, ParamId b) = default;
};

// One value of any parameter type; only the field matching the type is meaningful
// (triggers use `b`: set or not).
struct ParamValue {
    bool b = false;
    std::int32_t i = 0;
    float f = 0.0f;
};

struct ParameterDef {
    std::string name;
    ParamType type = ParamType::Bool;
    ParamValue defaultValue;
    ParamId id;
};

// The current values of one animator's parameters, indexed like the asset's definitions.
// Lookups by id are a linear scan over the (few) definitions: no allocation, no hashing.
class AnimatorParameters {
public:
    static constexpr int kNotFound = -1;

    AnimatorParameters() = default;
    explicit AnimatorParameters(const std::vector<ParameterDef>& defs);

    // Index of the parameter with this id, or kNotFound.
    int Find(ParamId id) const;
    int Count() const { return static_cast<int>(defs_->size()); }
    const ParameterDef& Def(int index) const { return (*defs_)[static_cast<size_t>(index)]; }

    const ParamValue& Value(int index) const { return values_[static_cast<size_t>(index)]; }
    ParamValue& Value(int index) { return values_[static_cast<size_t>(index)]; }

    // Every value back to its definition's default (triggers cleared).
    void ResetToDefaults();

private:
    const std::vector<ParameterDef>* defs_ = nullptr;
    std::vector<ParamValue> values_;
};

}  // namespace ps
