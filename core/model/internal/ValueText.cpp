/*
 * Converts numbers to and from text with from_chars and to_chars, which ignore the process locale.
 * Each parser fills a local value and writes to out only on success, so a failed call leaves the
 * caller's number as it was.
 */
#include "core/model/internal/ValueText.h"

#include <charconv>
#include <cmath>

namespace qx::model {

namespace {

template <typename T>
bool ParseWhole(std::string_view text, T& out)
{
    if (text.empty())
        return false;
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The end test refuses leftovers: "12a" yields 12 but stops at the a, so it fails.
    if (ec != std::errc() || ptr != end)
        return false;
    out = value;
    return true;
}

}  // namespace

bool ParseInt(std::string_view text, int32_t& out)
{
    return ParseWhole(text, out);
}

bool ParseUInt(std::string_view text, uint32_t& out)
{
    return ParseWhole(text, out);
}

bool ParseFloat(std::string_view text, float& out)
{
    if (text.empty())
        return false;
    float value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed | std::chars_format::scientific);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

std::string FormatFloat(float value)
{
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc())
        return "0";
    std::string text(buf, ptr);
    // Negative zero prints as "-0"; both zeros get the same text.
    if (text == "-0")
        text = "0";
    return text;
}

}  // namespace qx::model
