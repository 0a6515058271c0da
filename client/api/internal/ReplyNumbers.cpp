/*
 * Converts reply fields to numbers in two stages. ParseReplyNumber reads the text into a double or
 * reports that it is no number, and ToInt16 and ToInt32 round that double and check its width
 * through one shared template. Callers can therefore tell malformed text from a value that is too
 * large.
 */
#include "client/api/internal/ReplyNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "client/engine/AutomationError.h"

namespace qx::client {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

template <typename Int>
Int ToInt(double value, const char* source) {
    // Rounding comes before the range check: for 16 bits, 32767.4 becomes 32767 and passes, while
    // 32767.5 becomes 32768 and raises the overflow.
    const double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
    if (!std::isfinite(rounded) || rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<Int>::max()))
        throw AutomationError(kErrOverflow, source, "Overflow");
    return static_cast<Int>(rounded);
}

}  // namespace

std::optional<double> ParseReplyNumber(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would also take "inf", "nan" and a second sign: a digit or a point must lead.
    if (text.empty() || !(IsDigit(text.front()) || text.front() == '.')) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The whole remaining text must be consumed, so "12a" is rejected rather than read as 12.
    if (end != text.data() + text.size()) return std::nullopt;
    // A value too large for a double, such as 1e999, stays a number here, so the integer
    // conversions report overflow instead of a mismatch.
    if (ec == std::errc::result_out_of_range) value = std::numeric_limits<double>::infinity();
    else if (ec != std::errc()) return std::nullopt;
    return negative ? -value : value;
}

int16_t ToInt16(double value, const char* source) { return ToInt<int16_t>(value, source); }
int32_t ToInt32(double value, const char* source) { return ToInt<int32_t>(value, source); }

}  // namespace qx::client
