#pragma once
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qx {

// Most cells a MATRIX statement may have (rows × columns); the cell flags are
// allocated from these numbers, which come from the text.
constexpr long long kMaxMatrixCells = 1000000;

// Radians per degree of the text's angles, in the single precision they are read in.
constexpr float kTextDegree = 0.017453292f;

// Decimal digits with an optional fraction ("12", "12.5"), no sign, read in the C
// locale into single precision. Values beyond the float range give FLT_MAX, so
// later arithmetic stays finite; too small ones give 0.
inline float ParseDecimal(const char* first, const char* last)
{
    float value = 0.0f;
    auto result = std::from_chars(first, last, value, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range) {
        bool nonZeroInteger = false;
        for (const char* p = first; p < last && *p != '.'; ++p)
            nonZeroInteger = nonZeroInteger || *p != '0';
        return nonZeroInteger ? FLT_MAX : 0.0f;
    }
    return result.ec == std::errc() ? value : 0.0f;
}

// Decimal digits as ParseDecimal reads them; false when the value lies beyond
// the float range, which no statement takes (it would turn into infinity or
// NaN in later arithmetic).
inline bool ParseFiniteDecimal(const char* first, const char* last, float& value)
{
    value = 0.0f;
    auto result = std::from_chars(first, last, value, std::chars_format::fixed);
    if (result.ec == std::errc::result_out_of_range) {
        for (const char* p = first; p < last && *p != '.'; ++p)
            if (*p != '0')
                return false;
        value = 0.0f;  // too small: 0
        return true;
    }
    if (result.ec != std::errc())
        value = 0.0f;
    return std::isfinite(value);
}

// Truncation toward zero that saturates instead of overflowing; NaN gives 0.
inline int SaturateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}  // namespace qx
