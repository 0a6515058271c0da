/*
 * Compares and converts the short texts in which the mark control's properties are set and read.
 * Parsing and printing rest on std::from_chars and std::to_chars, which ignore the process locale,
 * so the decimal sign stays a point.
 */
#include "server/markcontrol/internal/MarkControlText.h"

#include <charconv>

namespace {

// Bytes outside A to Z pass unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

bool ParseInt(std::string_view text, int& value)
{
    // std::from_chars takes a leading minus but no plus.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // With trailing characters the value has already been written when the call fails, so callers
    // must go by the result.
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty();
}

bool ParseDouble(std::string_view text, double& value)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty();
}

std::string FormatG(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    // std::to_chars writes no terminating zero; the end pointer gives the length.
    return std::string(buffer, result.ptr);
}
