/*
 * Formats numbers for command texts and reads the number at the start of a reply field. The
 * writers reduce their value to an integer, split off the sign and print the magnitude through
 * Digits, so no locale can change the decimal point. Inputs given as doubles first pass through
 * Scaled, which rounds them and enforces the 32-bit range.
 */
#include "client/api/internal/ValueTexts.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "client/engine/AutomationError.h"

namespace qx::client {

namespace {

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

std::string Digits(uint64_t value, int width) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    std::string text(digits, end);
    // Width is a minimum, never a cut: 5 at width 3 becomes "005", while 1234 stays "1234".
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    return text;
}

// Scaled and rounded to an integer that fits 32 bits, or AutomationError 6.
int64_t Scaled(double value, double factor, const char* source) {
    // The limit applies after scaling, so with a factor of 10000 the largest value accepted is
    // about 214748.36.
    const double rounded = std::nearbyint(value * factor);
    if (!std::isfinite(rounded) || rounded < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<int32_t>::max()))
        throw AutomationError(kErrOverflow, source, "Overflow");
    return static_cast<int64_t>(rounded);
}

}  // namespace

std::string IntegerText(int64_t value) {
    // Negating in unsigned arithmetic keeps the smallest int64_t valid, whose positive counterpart
    // does not fit the signed type.
    return (value < 0 ? "-" : "") + Digits(value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value), 0);
}

std::string HundredthsText(int32_t value) {
    // Widened first because the smallest int32_t cannot be negated in 32 bits.
    const int64_t v = value;
    const uint64_t magnitude = static_cast<uint64_t>(v < 0 ? -v : v);
    return std::string(v < 0 ? "-" : "") + Digits(magnitude / 100, 0) + "." + Digits(magnitude % 100, 2) + "00";
}

std::string ThousandthsText(int32_t value) {
    const int64_t v = value;
    const uint64_t magnitude = static_cast<uint64_t>(v < 0 ? -v : v);
    std::string text = std::string(v < 0 ? "-" : "") + Digits(magnitude / 1000, 0);
    if (magnitude % 1000 != 0) {
        // The padding keeps inner zeros: 1050 leaves 50, padded to "050" and trimmed to "05",
        // giving "1.05". The remainder is not zero here, so trimming stops before the string is
        // empty.
        std::string fraction = Digits(magnitude % 1000, 3);
        while (fraction.back() == '0') fraction.pop_back();
        text += "." + fraction;
    }
    return text;
}

std::string AdjustText(double value, const char* source) { return IntegerText(Scaled(value, 10000.0, source)); }

std::string LengthText(double value, const char* source) { return AdjustText(value, source) + ".0000"; }

std::string RotationText(double degrees, const char* source) {
    const int64_t tenths = Scaled(degrees, 10.0, source);
    const uint64_t magnitude = static_cast<uint64_t>(tenths < 0 ? -tenths : tenths);
    // The sign comes from the rounded tenths: -4.5 gives -45 and "-004.5", while -0.04 rounds to 0
    // and gives "000.0".
    return std::string(tenths < 0 ? "-" : "") + Digits(magnitude / 10, 3) + "." + Digits(magnitude % 10, 1);
}

double LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigitChar(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigitChar(text[i])) ++i, ++digits;
    }
    // A sign or a point without any digit counts as no number.
    if (digits == 0) return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        // The exponent is taken only when a digit follows it, so "3em" reads as 3 and "2e3x" as
        // 2000.
        if (j < text.size() && IsDigitChar(text[j])) {
            while (j < text.size() && IsDigitChar(text[j])) ++j;
            i = j;
        }
    }
    std::string_view number = text.substr(start, i - start);
    bool negative = false;
    if (number.front() == '+' || number.front() == '-') {
        negative = number.front() == '-';
        // from_chars accepts no leading plus, so the sign is removed here and applied at the end.
        number.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range) value = std::numeric_limits<double>::infinity();
    else if (ec != std::errc()) return 0.0;
    return negative ? -value : value;
}

}  // namespace qx::client
