/*
 * Converts numbers and small groups of named numbers to and from attribute text. The parsers
 * ignore surrounding white space, require the whole remaining text to be a number and write their
 * results only on success, so callers can pass a live member directly. LeadingUnsigned is the
 * exception: it reads as far as the digits go and reports failure as 0. The conversions use
 * from_chars and to_chars, which do not depend on the locale.
 */
#include "core/model/internal/ModelText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qx::product {

namespace {

// from_chars takes no '+'; a lone sign is no number.
std::string_view SkipPlus(std::string_view text)
{
    // "+5" becomes "5", but "+-5" keeps its plus and is then refused by from_chars instead of
    // being read as -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    return text;
}

template <class T>
bool ParseIntegral(std::string_view text, T& out)
{
    text = SkipPlus(Trim(text));
    if (text.empty())
        return false;
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: the error code catches overflow and missing digits, the end position
    // catches trailing text such as "12a".
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    out = value;
    return true;
}

}  // namespace

bool ParseInt(std::string_view text, int32_t& out) { return ParseIntegral(text, out); }

bool ParseUInt(std::string_view text, uint32_t& out)
{
    text = Trim(text);
    if (!text.empty() && text.front() == '-')
        return false;
    return ParseIntegral(text, out);
}

bool ParseDouble(std::string_view text, double& out)
{
    text = SkipPlus(Trim(text));
    if (text.empty())
        return false;
    // The first character after a minus must be a digit or a point, so ".5" and "-.5" pass and a
    // lone "-" does not.
    size_t start = text.front() == '-' ? 1 : 0;
    // Only decimal forms: refuses "inf", "nan" and friends.
    if (start >= text.size() || !(IsDigit(text[start]) || text[start] == '.'))
        return false;
    double value = 0;
    // The general format takes exponents too: "1e3" gives 1000, while "1e999" is out of range and
    // refused.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// Whole numbers take the direct route; other decimal texts are rounded with halves going away from
// zero, so "2.5" gives 3 and "-2.5" gives -3.
bool ParseRoundedInt(std::string_view text, int32_t& out)
{
    if (ParseInt(text, out))
        return true;
    double value = 0;
    if (!ParseDouble(text, value))
        return false;
    double rounded = std::round(value);
    // The range must be checked before the cast, because converting a double that does not fit an
    // int32_t is undefined.
    if (rounded < std::numeric_limits<int32_t>::min() || rounded > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(rounded);
    return true;
}

// " 12mm" gives 12. Text without leading digits, such as "-3", gives 0, and so does a number above
// 4294967295.
uint32_t LeadingUnsigned(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    uint64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        // Checking after each digit keeps the value within 32 bits before the next multiplication,
        // so the 64-bit sum cannot overflow however long the text is.
        if (value > std::numeric_limits<uint32_t>::max())
            return 0;
    }
    return static_cast<uint32_t>(value);
}

std::string FormatShortest(double value)
{
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// The text has the form that ParsePair reads back.
std::string FormatPair(double x, double y)
{
    return "x=" + FormatFixed(x) + ",y=" + FormatFixed(y);
}

bool ParsePair(std::string_view text, double& x, double& y)
{
    static const char* const names[] = {"x", "y"};
    double values[2];
    if (!ParseNamedNumbers(text, names, values, 2))
        return false;
    x = values[0];
    y = values[1];
    return true;
}

// Names must appear in the given order, separated by commas, with blanks allowed around the name
// and the number. At most 8 numbers are supported, the size of the buffer that keeps values
// unchanged until every field has been parsed.
bool ParseNamedNumbers(std::string_view text, const char* const* names, double* values, int count)
{
    double parsed[8];
    if (count > 8)
        return false;
    std::string_view rest = text;
    for (int i = 0; i < count; ++i) {
        // The last field takes all the remaining text, so for x and y the input "x=1,y=2,z=3"
        // fails on the number "2,z=3".
        size_t comma = i + 1 < count ? rest.find(',') : rest.size();
        if (comma == std::string_view::npos)
            return false;
        std::string_view field = Trim(rest.substr(0, comma));
        rest = comma < rest.size() ? rest.substr(comma + 1) : std::string_view();
        std::string_view name = names[i];
        // Only the start of the field is compared here; for the name "x", a field "x2=1" passes
        // this test and fails at the check for '='.
        if (field.substr(0, name.size()) != name)
            return false;
        field = Trim(field.substr(name.size()));
        if (field.empty() || field.front() != '=')
            return false;
        if (!ParseDouble(field.substr(1), parsed[i]))
            return false;
    }
    for (int i = 0; i < count; ++i)
        values[i] = parsed[i];
    return true;
}

}  // namespace qx::product
