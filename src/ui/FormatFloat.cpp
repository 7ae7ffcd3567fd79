#include "ui/FormatFloat.h"

#include <cmath>

#include <fmt/format.h>

namespace ps {

std::string FormatFloat(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0.0f) return "0";  // negative zero too
    // %G at precision 7: fixed notation for exponents -5 < e < 7, trailing zeros dropped.
    return fmt::format("{:.7G}", static_cast<double>(value));
}

}  // namespace ps
