#pragma once
#include <string>
#include <string_view>

// Character classes of the C locale, whatever the process locale says (<cctype>
// follows setlocale). Work on char and char16_t alike.

namespace qx {

template <class Ch> constexpr bool IsDigit(Ch c) { return c >= Ch('0') && c <= Ch('9'); }

template <class Ch> constexpr bool IsSpace(Ch c)
{
    return c == Ch(' ') || c == Ch('\t') || c == Ch('\r') || c == Ch('\n') || c == Ch('\v') ||
           c == Ch('\f');
}

// Value of a hexadecimal digit (either case), -1 for any other character.
template <class Ch> constexpr int HexDigitValue(Ch c)
{
    if (c >= Ch('0') && c <= Ch('9'))
        return int(c - Ch('0'));
    if (c >= Ch('A') && c <= Ch('F'))
        return int(c - Ch('A')) + 10;
    if (c >= Ch('a') && c <= Ch('f'))
        return int(c - Ch('a')) + 10;
    return -1;
}

// The text without leading and trailing white space.
template <class Ch> constexpr std::basic_string_view<Ch> TrimSpace(std::basic_string_view<Ch> s)
{
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// The character in lower (upper) case when it is an ASCII letter; any other unchanged.
template <class Ch> constexpr Ch ToLowerAscii(Ch c)
{
    return c >= Ch('A') && c <= Ch('Z') ? Ch(c - Ch('A') + Ch('a')) : c;
}
template <class Ch> constexpr Ch ToUpperAscii(Ch c)
{
    return c >= Ch('a') && c <= Ch('z') ? Ch(c - Ch('a') + Ch('A')) : c;
}

// The text with its ASCII letters in lower (upper) case; other bytes as they are.
inline std::string LowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = ToLowerAscii(c);
    return out;
}
inline std::string UpperAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = ToUpperAscii(c);
    return out;
}

// The same text but for the case of ASCII letters.
constexpr bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i]))
            return false;
    return true;
}

}  // namespace qx
