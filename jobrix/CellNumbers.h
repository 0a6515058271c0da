#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace qx::jobrix {

// A Repeat or Delay text (or a job setting's number) as a 32-bit integer: blanks around it
// allowed, an optional sign, digits with at most one '.' (no exponent: "1e3" is no number);
// the value rounded to the nearest integer, halves to the even one. None for any other text
// and for values outside the 32-bit range.
std::optional<int32_t> ParseCellNumber(std::string_view text);

}  // namespace qx::jobrix
