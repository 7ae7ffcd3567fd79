// FormatFloat: the default text form of a float on the game's screens: general notation with up
// to seven significant digits, no digit grouping, no decimal part for integral values (42 -> "42",
// 0.5 -> "0.5", 1234567.8 -> "1234568"), exponent form only for very large or small magnitudes
// ("1.234568E+07", "1E-05"). Locale independent. Pure function; any thread.
#pragma once

#include <string>

namespace ps {

std::string FormatFloat(float value);

}  // namespace ps
