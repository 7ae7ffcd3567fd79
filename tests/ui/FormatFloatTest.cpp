/*
 * Checks FormatFloat against a table of values and their expected text. The cases pin at most
 * seven significant digits, exponent form from 10000000 upwards and at 0.00001, and no sign on
 * negative zero.
 */
#include "ui/FormatFloat.h"

#include <gtest/gtest.h>

#include <limits>

namespace ps {
namespace {

// The seven-digit limit rounds: 1234567.8 gives "1234568", and 12345678 gives "1.234568E+07".
TEST(FormatFloatTest, WritesTheDefaultTextFormOfAFloat) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0"},
        {-0.0f, "0"},
        {42.0f, "42"},
        {-7.0f, "-7"},
        {5.0f, "5"},
        {0.5f, "0.5"},
        {0.1f, "0.1"},
        {2.75f, "2.75"},
        {1.0f / 3.0f, "0.3333333"},
        {123.456f, "123.456"},
        {1234567.0f, "1234567"},
        {1234567.8f, "1234568"},
        {1000000.0f, "1000000"},
        {9999999.0f, "9999999"},
        {10000000.0f, "1E+07"},
        {12345678.0f, "1.234568E+07"},
        {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},
        {0.000012345f, "1.2345E-05"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.value), c.text) << c.text;
}

}  // namespace
}  // namespace ps
