/*
 * Reads decimal numbers out of attribute text and writes them back with a fixed number of
 * decimals, using from_chars and to_chars so that no locale changes the point. AtoF takes off
 * blanks and sign itself, then measures the number before converting it. Fixed goes through
 * AppendFixed, so both give the same text. Nothing is kept between calls, and the views that Trim
 * and PointTokens return point into the caller's text, which must outlive them.
 */
#include "app/filemanager/svg/internal/SvgNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace qx::svg {

namespace {

constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The length of the decimal number at the front of text (after its sign), 0 when none.
std::size_t NumberLength(std::string_view text)
{
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    // A point alone is no number, while "5." and ".5" both are.
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        // The exponent counts only when a digit follows: "2em" has length 1, "2e-3" length 4.
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

// Only text is folded to lower case, so word must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view word)
{
    if (text.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

}  // namespace

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> PointTokens(std::string_view text)
{
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    // The index runs one past the last character so that the final token is stored too; "1,, 2"
    // gives "1" and "2", without empty tokens.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ' || text[i] == '\n' || text[i] == ',' || text[i] == '\t') {
            if (i > start)
                tokens.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return tokens;
}

double AtoF(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    // from_chars accepts no leading plus, so the sign is taken off here and multiplied back in at
    // the end.
    double sign = 1.0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            sign = -1.0;
        ++i;
    }
    const std::string_view rest = text.substr(i);
    if (StartsWithNoCase(rest, "inf"))
        return sign * std::numeric_limits<double>::infinity();
    if (StartsWithNoCase(rest, "nan"))
        return std::numeric_limits<double>::quiet_NaN();
    const std::size_t length = NumberLength(rest);
    if (length == 0)
        return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(rest.data(), rest.data() + length, value, std::chars_format::general);
    // from_chars leaves value unchanged in this case, so it is set here: "1e-400" gives 0, "1e400"
    // infinity.
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small: tell by the mantissa's scale which one it was.
        const std::size_t e = rest.substr(0, length).find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < length && rest[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return sign * value;
}

void AppendFixed(std::string& out, double value, int precision)
{
    if (!std::isfinite(value))
        value = 0.0;
    // The largest double has 309 digits before the point; with sign and point that leaves room for
    // 89 decimals. A longer text makes to_chars fail, and "0" is appended.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (result.ec != std::errc()) {
        out += '0';
        return;
    }
    // A value that rounds to zero is written without its sign ("0.0000", never "-0.0000"),
    // as the editor writes it: the same drawing gives the same text.
    char* first = buffer;
    if (*first == '-' && std::all_of(first + 1, result.ptr, [](char c) { return c == '0' || c == '.'; }))
        ++first;
    out.append(first, result.ptr);
}

std::string Fixed(double value, int precision)
{
    std::string text;
    AppendFixed(text, value, precision);
    return text;
}

}  // namespace qx::svg
