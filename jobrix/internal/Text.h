#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Small text helpers of the job-control program, independent of the process locale.

namespace qx::jobrix {

// Blanks as the job file and the cells treat them: space, tab, carriage return, line feed.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

constexpr std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Decimal digits, a minus sign before a negative value.
std::string Decimal(int64_t value);

}  // namespace qx::jobrix
