#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/persist/NumberText.h"

// Number texts of model attributes and records: C-locale forms whatever the
// process locale, the whole text consumed, nothing else accepted.
namespace qx::model {

bool ParseInt(std::string_view text, int32_t& out);
bool ParseUInt(std::string_view text, uint32_t& out);
// Finite values only ("inf", "nan" and hexadecimal forms are refused).
bool ParseFloat(std::string_view text, float& out);

using qx::FormatInt;
// Shortest text that reads back to the same float, never in exponent form
// ("50", "12.5", "1000000").
std::string FormatFloat(float value);

}  // namespace qx::model
