#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Number texts of the order attributes, in the C locale's form whatever the
// process locale is.
namespace qx::order {

struct JobPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

// "x=%d,y=%d,r=%f,sx=%f,sy=%f".
std::string FormatJobPosition(const JobPosition& position);
// Reads the same form as the C library's scanner would (white space before a
// number is skipped; text after the last number is ignored). False unless all
// five values are read and finite.
bool ParseJobPosition(std::string_view text, JobPosition& position);

// Whole-field numbers: an optional '-' (or '+') and digits; false for anything else.
bool ParseInt(std::string_view text, std::int32_t& value);
bool ParseFloat(std::string_view text, float& value);

}  // namespace qx::order
