/*
 * Three stateless roundings for doubles that treat halves, huge values and NaN each in their own
 * way.
 */
#include "core/persist/Rounding.h"

#include <climits>
#include <cmath>

namespace {

constexpr double kTwo31 = 2147483648.0;

bool OutOfRange(double value) { return !(std::fabs(value) < kTwo31); }  // NaN too

}  // namespace

double RoundHalfAway(double value)
{
    if (OutOfRange(value))
        return value;
    return std::round(value);
}

int RoundToInt(double value)
{
    if (std::isnan(value))
        return 0;
    double r = std::round(value);
    // Clamped before the cast, because converting a double outside the int range is undefined
    // behaviour.
    if (r >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (r <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(r);
}

double TruncateTolerant(double value)
{
    if (OutOfRange(value))
        return value;
    const double cut = std::trunc(value);
    // The sign comes from value, not cut: -0.995 truncates to -0 and must still give -1.
    const double away = value < 0 ? cut - 1 : cut + 1;
    if (value != cut && std::fabs(away - value) <= 0.01)
        return away;
    return cut;
}
