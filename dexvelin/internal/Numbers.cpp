/*
 * Formats numbers for the SVG text, reads them from text, and rounds and divides with range
 * checks. Values that do not fit end in ThrowOverflow instead of wrapping or turning into
 * infinity. to_chars and from_chars keep the text forms independent of the locale. ReadNumber
 * first scans the text itself, to find where the number ends and how large it is, and then leaves
 * the exact conversion to from_chars.
 */
#include "dexvelin/internal/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "dexvelin/internal/RuntimeError.h"

namespace qx::dexvelin {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Halves to the even neighbour, whatever the floating-point rounding mode is.
double RoundHalfEven(double value) {
    // floor keeps the fraction from 0 up to 1 for negative values too: -2.5 gives lower -3 and
    // fraction 0.5, and as -3 is odd the result is -2.
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction > 0.5) return lower + 1.0;
    if (fraction < 0.5) return lower;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

}  // namespace

void ThrowOverflow() { throw RuntimeError(ErrorCode::Overflow); }

std::string NumberText(float value) {
    if (!std::isfinite(value)) ThrowOverflow();
    if (value == 0.0f) return " 0";  // also for -0
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                      std::chars_format::general, 7);
    std::string text;
    text.reserve(16);
    if (value > 0.0f) text.push_back(' ');
    const char* p = buffer;
    // The sign is copied first so that the test for a leading zero sees the first digit: -0.25
    // becomes "-.25".
    if (*p == '-') text.push_back(*p++);
    if (p[0] == '0' && p + 1 < result.ptr && p[1] == '.') ++p;  // ".5", not "0.5"
    for (; p < result.ptr; ++p) text.push_back(*p == 'e' ? 'E' : *p);
    return text;
}

std::string NumberText(int32_t value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text;
    if (value >= 0) text.push_back(' ');
    text.append(buffer, result.ptr);
    return text;
}

double ReadNumber(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t start = i;  // from_chars takes neither '+' nor a second sign

    // Decimal exponent of the first significant digit, to tell overflow from underflow.
    bool significant = false;
    // "1234" gives 3 and "0.005" gives -3; the written exponent is added further down.
    int64_t magnitude = 0;
    std::size_t digits = 0;
    for (; i < n && IsDigit(text[i]); ++i, ++digits) {
        if (significant) ++magnitude;
        else significant = text[i] != '0';
    }
    if (i < n && text[i] == '.') {
        for (++i; i < n && IsDigit(text[i]); ++i, ++digits) {
            if (!significant) {
                --magnitude;
                significant = text[i] != '0';
            }
        }
    }
    if (digits == 0) return 0.0;
    // The end moves past the "E" only when a digit follows, so "12E+" reads as 12.
    std::size_t end = i;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < n && (text[j] == '+' || text[j] == '-')) negativeExponent = text[j++] == '-';
        if (j < n && IsDigit(text[j])) {
            int64_t exponent = 0;
            // Growth stops once a million is reached, so a long run of exponent digits cannot
            // overflow the integer.
            for (; j < n && IsDigit(text[j]); ++j)
                if (exponent < 1000000) exponent = exponent * 10 + (text[j] - '0');
            magnitude += negativeExponent ? -exponent : exponent;
            end = j;
        }
    }
    // A mantissa of zeros is 0 whatever its exponent, so it needs no range check.
    if (!significant) return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(text.data() + start, text.data() + end, value,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars reports the same error at both ends of the range; the sign of magnitude
        // separates 1E-400, which gives 0, from 1E400, which raises.
        if (magnitude < 0) return 0.0;
        ThrowOverflow();
    }
    if (result.ec != std::errc() || result.ptr != text.data() + end) return 0.0;
    if (!std::isfinite(value)) ThrowOverflow();
    return negative ? -value : value;
}

int16_t RoundToInt16(double value) {
    // Not-a-number compares false with both limits and would slip through the range test into the
    // cast.
    if (std::isnan(value)) ThrowOverflow();
    const double r = RoundHalfEven(value);
    // The limits apply after rounding: 32767.4 passes as 32767, while 32767.5 rounds to 32768 and
    // raises.
    if (r < -32768.0 || r > 32767.0) ThrowOverflow();
    return static_cast<int16_t>(r);
}

int32_t RoundToInt32(double value) {
    if (std::isnan(value)) ThrowOverflow();
    const double r = RoundHalfEven(value);
    if (r < -2147483648.0 || r > 2147483647.0) ThrowOverflow();
    return static_cast<int32_t>(r);
}

double Divide(double numerator, double denominator) {
    if (denominator == 0.0) {
        if (numerator == 0.0 || std::isnan(numerator)) ThrowOverflow();
        throw RuntimeError(ErrorCode::DivisionByZero);
    }
    const double q = numerator / denominator;
    // Finite operands can still leave the range, as 1E300 / 1E-300 does.
    if (!std::isfinite(q)) ThrowOverflow();
    return q;
}

}  // namespace qx::dexvelin
