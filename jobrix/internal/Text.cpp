/*
 * Formats 64-bit integers as decimal text through a stack buffer.
 */
#include "jobrix/internal/Text.h"

#include <charconv>

namespace qx::jobrix {

std::string Decimal(int64_t value) {
    // The longest value, INT64_MIN, takes 20 characters; to_chars adds no terminator.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

}  // namespace qx::jobrix
