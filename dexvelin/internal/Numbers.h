#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace qx::dexvelin {

// Number text as the SVG writer puts it into the file, the same under every locale: a blank
// in front of a value that is not negative, at most 7 significant digits, no trailing zeros,
// no "0" in front of the point ("  .5"), and the exponent form ("1.234568E+07", "1E-08") when
// the plain form would need more than 7 digits or the magnitude is below 1E-4.
// A value that is not finite raises the overflow error.
std::string NumberText(float value);
// Whole numbers: every digit, with the same leading blank or "-".
std::string NumberText(int32_t value);
std::string NumberText(double value) = delete;  // say which precision is meant

// Reads the number at the start of a text: leading blanks, tabs and line feeds are skipped,
// then the longest leading part of the form [sign] digits [. digits] [E [sign] digits] is
// taken, with "." as the decimal point; no number gives 0. A value beyond the range of a
// double raises the overflow error; one too small for it reads as 0.
double ReadNumber(std::string_view text);

// Rounding to whole numbers, halves to the even neighbour; out of range raises overflow.
int16_t RoundToInt16(double value);
int32_t RoundToInt32(double value);

[[noreturn]] void ThrowOverflow();

// Stores a double as a 4-byte float; beyond the float range (or not a number) raises overflow.
inline float ToSingle(double value) {
    const float f = static_cast<float>(value);
    if (!std::isfinite(f)) [[unlikely]]
        ThrowOverflow();
    return f;
}

// Division that raises the run-time error instead of giving an infinity or not-a-number:
// division by zero for x / 0, overflow for 0 / 0.
double Divide(double numerator, double denominator);

}  // namespace qx::dexvelin
