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
