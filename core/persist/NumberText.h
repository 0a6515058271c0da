#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Number texts of the dialogs and configuration values: checks, tidying, durations,
// and the plain forms records and elements use. Independent of the process locale.

namespace qx {

// "%lld".
std::string FormatInt(long long value);
// "%.<precision>f"; "0" when the value does not fit the form.
std::string FormatFixed(double value, int precision);
// "%g": six significant digits, the shorter of the fixed and the exponent form.
std::string FormatG(double value);

}  // namespace qx

// Trimmed text not empty, not "-" alone, only digits, at most one '.' and at most
// one '-', which must come first.
bool IsSignedNumber(std::string_view text);
bool IsSignedNumber(std::u16string_view text);

// Trimmed text only digits and at most one '.'; an empty text passes.
bool IsUnsignedNumber(std::string_view text);
bool IsUnsignedNumber(std::u16string_view text);

// Drops '0' digits at the end after a decimal point, keeping one digit after it:
// "1.500" → "1.5", "2.000" → "2.0"; a text without '.' is returned unchanged.
std::string StripTrailingZeros(std::string_view text);
std::u16string StripTrailingZeros(std::u16string_view text);

// Hexadecimal text to a value: an optional "0x"/"0X", then hexadecimal digits (either
// case) up to the first other character. 0 for none or no digits; a value past
// 32 bits gives 0xFFFFFFFF.
std::uint32_t HexTextToUInt(const char* text);

// A duration for display, in the C locale's form: below 1 s "%ld ms", below 1 min
// "%.2f s" (hundredths cut, not rounded), below 1 h "%.2d min", else "%.2d h" (whole
// minutes and hours cut). Negative durations are written in milliseconds.
std::u16string FormatDuration(std::int64_t milliseconds);
