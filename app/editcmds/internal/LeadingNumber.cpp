/*
 * Reads the number at the start of a text with std::from_chars, which ignores the locale, and
 * falls back to 0.
 */
#include "app/editcmds/internal/LeadingNumber.h"

#include <charconv>
#include <cmath>
#include <string>

namespace qx::editcmds {

namespace {

template <class T, class... Format>
T Leading(const QString& text, Format... format)
{
    const std::string s = text.trimmed().toStdString();
    const char* first = s.c_str();
    // from_chars takes a minus sign but no plus.
    if (*first == '+')
        ++first;
    T value{};
    const auto [ptr, ec] = std::from_chars(first, s.c_str() + s.size(), value, format...);
    // Overflow counts as failure too: "99999999999" as int gives 0.
    return ec == std::errc() ? value : T{};
}

}  // namespace

int LeadingInt(const QString& text) { return Leading<int>(text); }

double LeadingDouble(const QString& text)
{
    const double value = Leading<double>(text, std::chars_format::fixed);
    // from_chars also accepts "inf" and "nan"; both become 0.
    return std::isfinite(value) ? value : 0.0;
}

}  // namespace qx::editcmds
