#include "jobrix/CellNumbers.h"

#include <charconv>
#include <cmath>
#include <string>

#include "jobrix/internal/Text.h"

namespace qx::jobrix {

std::optional<int32_t> ParseCellNumber(std::string_view text) {
    text = TrimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars also takes "inf", "nan" and hexadecimal forms; a number starts with a digit
    // or with the decimal point before one.
    if (text.empty()) return std::nullopt;
    const bool startsWithDigit = text.front() >= '0' && text.front() <= '9';
    const bool startsWithPoint = text.size() > 1 && text.front() == '.' && text[1] >= '0' && text[1] <= '9';
    if (!startsWithDigit && !startsWithPoint) return std::nullopt;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (negative) value = -value;
    const double rounded = std::nearbyint(value);  // to nearest, halves to even
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return std::nullopt;
    return static_cast<int32_t>(rounded);
}

}  // namespace qx::jobrix
