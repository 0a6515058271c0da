/*
 * Rounds by cutting first, so 2.5 gives 3 but -2.7 gives -2; the NaN and limit tests must precede
 * the cast, which is undefined for values outside the int range.
 */
#include "core/graphics/logos/RoundBitmapCoord.h"

#include <cmath>
#include <limits>

int RoundBitmapCoord(double value)
{
    constexpr double kMax = std::numeric_limits<int>::max();
    constexpr double kMin = std::numeric_limits<int>::min();
    if (std::isnan(value))
        return 0;
    if (value >= kMax)
        return std::numeric_limits<int>::max();
    if (value <= kMin)
        return std::numeric_limits<int>::min();
    const double whole = std::trunc(value);
    int result = static_cast<int>(whole);
    if (value - whole >= 0.5)
        ++result;  // whole < kMax here, so this cannot overflow
    return result;
}
