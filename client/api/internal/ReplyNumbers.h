#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace qx::client {

// Numbers in reply fields, read the same under every locale: optional sign, digits, an optional
// decimal point and exponent, blanks around. No infinities, no NaN, no hexadecimal.
std::optional<double> ParseReplyNumber(std::string_view text);

// Rounds to the nearest integer, halves to even, and checks the width; a value that does not fit
// (or is not finite) raises AutomationError 6 (overflow) from `source`.
int16_t ToInt16(double value, const char* source);
int32_t ToInt32(double value, const char* source);

}  // namespace qx::client
