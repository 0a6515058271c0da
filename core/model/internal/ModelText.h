#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/persist/AsciiChars.h"
#include "core/persist/NumberText.h"

// Number texts of the model's attributes, always in the C locale's form whatever
// the process locale is. Parsers take the whole field (blanks around it allowed)
// and leave their target untouched on failure.

namespace qx::product {

using qx::IsDigit;
using qx::IsSpace;

inline std::string_view Trim(std::string_view text) { return qx::TrimSpace(text); }

bool ParseInt(std::string_view text, int32_t& out);
bool ParseUInt(std::string_view text, uint32_t& out);
// A decimal number with optional sign, fraction and exponent; no hex, inf or nan.
bool ParseDouble(std::string_view text, double& out);
// An integer given as any decimal number ("5000.000000"), rounded half away from zero;
// false when it does not fit.
bool ParseRoundedInt(std::string_view text, int32_t& out);

// Leading decimal digits like atoi: optional blanks and '+', then digits up to the
// first other character; 0 without digits, a '-' or on overflow.
uint32_t LeadingUnsigned(std::string_view text);

using qx::FormatInt;
// "%.<precision>f".
inline std::string FormatFixed(double value, int precision = 6) { return qx::FormatFixed(value, precision); }
// Shortest text that reads back as the same double.
std::string FormatShortest(double value);

// "x=<a>,y=<b>" with "%f" numbers, as the head's pair attributes are written.
std::string FormatPair(double x, double y);
bool ParsePair(std::string_view text, double& x, double& y);

// Named values "n1=v1,n2=v2,..." in the given order; false unless every name is found
// once, in order, with a number.
bool ParseNamedNumbers(std::string_view text, const char* const* names, double* values, int count);

}  // namespace qx::product
