/*
 * Keeps one current value per parameter definition, index for index, and finds a parameter by the
 * 64-bit hash of its name.
 */
#include "platform/animation/AnimatorParameters.h"

#include <xxhash.h>

namespace ps {

std::string_view ParamTypeName(ParamType type) {
    switch (type) {
        case ParamType::Bool:
            return "bool";
        case ParamType::Int:
            return "int";
        case ParamType::Float:
            return "float";
        case ParamType::Trigger:
            return "trigger";
    }
    return "?";
}

ParamId ParamId::Of(std::string_view name) {
    return ParamId{XXH3_64bits(name.data(), name.size())};
}

// Stores a pointer to defs, not a copy: the vector must outlive this object and keep its size.
AnimatorParameters::AnimatorParameters(const std::vector<ParameterDef>& defs)
    : defs_(&defs), values_(defs.size()) {
    ResetToDefaults();
}

int AnimatorParameters::Find(ParamId id) const {
    // Without definitions, every id is unknown.
    if (defs_ == nullptr) return kNotFound;
    for (size_t i = 0; i < defs_->size(); ++i) {
        if ((*defs_)[i].id == id) return static_cast<int>(i);
    }
    return kNotFound;
}

void AnimatorParameters::ResetToDefaults() {
    for (size_t i = 0; i < values_.size(); ++i) values_[i] = (*defs_)[i].defaultValue;
}

}  // namespace ps
