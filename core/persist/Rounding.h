#pragma once

// Rounding of coordinates and sizes. Values of 2^31 and more (either sign) are not
// whole-number coordinates any more and are returned unchanged; so is NaN.

// Nearest whole value, halves away from zero: 2.5 → 3, -2.5 → -3.
double RoundHalfAway(double value);

// Nearest int, halves away from zero; beyond the int range the nearest int limit,
// NaN gives 0.
int RoundToInt(double value);

// Towards zero, except that a value at most 0.01 short of the next whole number
// away from zero becomes that number: 2.995 → 3, 2.98 → 2, -2.995 → -3.
double TruncateTolerant(double value);
