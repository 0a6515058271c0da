#pragma once
#include <string>
#include <string_view>
#include <vector>

// Numbers of SVG attribute texts and of the template text written from them, in the C
// locale's form whatever the process locale is.

namespace qx::svg {

// As the C library's atof reads: leading white space, then the longest decimal number
// (sign, digits, point, exponent; "inf" and "nan" too); 0 when there is none. Values
// past the double range are infinite, those below it 0. No hexadecimal numbers.
double AtoF(std::string_view text);

// "%.<precision>f"; a value that is not finite is written "0", so no text that the
// template reader cannot take gets into a statement.
std::string Fixed(double value, int precision);
// The same appended to out.
void AppendFixed(std::string& out, double value, int precision);

// White space of the C library (blank, tab, line feed, vertical tab, form feed, return).
constexpr bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trim(std::string_view text);

// The tokens of a points text: cut at blanks, line feeds, commas and tabs.
std::vector<std::string_view> PointTokens(std::string_view text);

}  // namespace qx::svg
