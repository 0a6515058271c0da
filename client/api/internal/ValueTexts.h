#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qx::client {

// The number texts of the parameter, configuration, adjust and editor commands: C-locale forms
// built with integer arithmetic where the values count in hundredths or thousandths. A double
// that has no integer form (NaN, infinite, beyond 32 bits once scaled) raises AutomationError 6.
std::string IntegerText(int64_t value);
std::string HundredthsText(int32_t value);        // 150 -> "1.5000", -7 -> "-0.0700"
std::string ThousandthsText(int32_t value);       // shortest form: 12500 -> "12.5", 45000 -> "45"
std::string AdjustText(double value, const char* source);  // value * 10000, halves to even
std::string LengthText(double value, const char* source);  // the same followed by ".0000"
// Degrees rounded to tenths (halves to even), at least three digits before the point; a value
// that rounds to zero is written without a sign.
std::string RotationText(double degrees, const char* source);
// The longest numeric beginning of a reply field (sign, digits, point, exponent), 0 when none.
double LeadingNumber(std::string_view text);

}  // namespace qx::client
