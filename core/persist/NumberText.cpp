/*
 * Checks, tidies and writes number texts without the locale, by testing characters directly and by
 * std::to_chars. Narrow and UTF-16 overloads share one template each, so both accept and return
 * the same forms. The duration text is put together from whole-number divisions, so every unit is
 * cut, not rounded.
 */
#include "core/persist/NumberText.h"

#include <charconv>
#include <limits>

#include "core/persist/AsciiChars.h"

namespace {

// An empty text passes here, and no digit is demanded, so "." passes as well; callers that need
// more must test for it first.
template <class Ch> bool IsNumberText(std::basic_string_view<Ch> text, bool allowSign)
{
    std::basic_string_view<Ch> s = qx::TrimSpace(text);
    if (allowSign && !s.empty() && s.front() == Ch('-'))
        s.remove_prefix(1);
    bool point = false;
    for (Ch c : s) {
        // A second '.' falls through to the digit test and fails there, so "1.2.3" is refused.
        if (c == Ch('.') && !point)
            point = true;
        else if (!qx::IsDigit(c))
            return false;
    }
    return true;
}

template <class Ch> bool IsSignedNumberText(std::basic_string_view<Ch> text)
{
    std::basic_string_view<Ch> s = qx::TrimSpace(text);
    // Tested before the shared check, which would drop the '-' and accept the empty rest.
    if (s.empty() || (s.size() == 1 && s.front() == Ch('-')))
        return false;
    return IsNumberText(s, true);
}

template <class Ch> std::basic_string<Ch> StripZeros(std::basic_string_view<Ch> text)
{
    size_t point = text.find(Ch('.'));
    if (point == std::basic_string_view<Ch>::npos)
        return std::basic_string<Ch>(text);
    size_t end = text.size();
    // The bound point + 2 protects the first digit after the point: in "2.000" the point is at 1,
    // so the end stops at 3 and "2.0" remains. "5." has nothing to drop.
    while (end > point + 2 && text[end - 1] == Ch('0'))
        --end;
    return std::basic_string<Ch>(text.substr(0, end));
}

void AppendAscii(std::u16string& out, const char* begin, const char* end)
{
    for (const char* p = begin; p != end; ++p)
        out += static_cast<char16_t>(*p);
}

// At least two digits, as "%.2d" writes them.
void AppendTwoDigits(std::u16string& out, std::int64_t value)
{
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    // One character means one digit: 7 becomes "07", while 12 and 100 stay as they are.
    if (end - buf == 1)
        out += u'0';
    AppendAscii(out, buf, end);
}

}  // namespace

bool IsSignedNumber(std::string_view text) { return IsSignedNumberText(text); }
bool IsSignedNumber(std::u16string_view text) { return IsSignedNumberText(text); }
bool IsUnsignedNumber(std::string_view text) { return IsNumberText(text, false); }
bool IsUnsignedNumber(std::u16string_view text) { return IsNumberText(text, false); }
std::string StripTrailingZeros(std::string_view text) { return StripZeros(text); }
std::u16string StripTrailingZeros(std::u16string_view text) { return StripZeros(text); }

std::uint32_t HexTextToUInt(const char* text)
{
    if (!text)
        return 0;
    std::string_view s(text);
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        s.remove_prefix(2);
    std::uint64_t value = 0;
    for (char c : s) {
        int d = qx::HexDigitValue(c);
        if (d < 0)
            break;
        value = value * 16 + static_cast<unsigned>(d);
        // Tested after each digit, so value is at most 32 bits wide before the next multiplication
        // and the 64-bit sum cannot overflow. "1FFFFFFFF" stops at its ninth digit.
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(value);
}

std::u16string FormatDuration(std::int64_t ms)
{
    constexpr std::int64_t kSecond = 1000, kMinute = 60 * kSecond, kHour = 60 * kMinute;
    std::u16string out;
    char buf[40];
    // Negative values are below a second too and end here: -5000 gives "-5000 ms".
    if (ms < kSecond) {
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, ms);
        AppendAscii(out, buf, end);
        out += u" ms";
    } else if (ms < kMinute) {
        // Hundredths cut, not rounded, so 59999 ms stays below "60.00 s".
        const std::int64_t hundredths = ms / 10;
        // 59999 ms is 5999 hundredths: 59 before the point and 99 after it. 1050 ms gives "1.05
        // s"; without the two-digit form it would read "1.5 s".
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, hundredths / 100);
        AppendAscii(out, buf, end);
        out += u'.';
        AppendTwoDigits(out, hundredths % 100);
        out += u" s";
    } else if (ms < kHour) {
        // 61000 ms gives "01 min", and 3599999 ms still gives "59 min".
        AppendTwoDigits(out, ms / kMinute);
        out += u" min";
    } else {
        // Hours are the largest unit, so 100 hours give "100 h".
        AppendTwoDigits(out, ms / kHour);
        out += u" h";
    }
    return out;
}

std::string qx::FormatInt(long long value)
{
    // A 64-bit value needs at most 20 characters, sign included, so the conversion cannot run out
    // of room.
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string qx::FormatG(double value)
{
    char buffer[64];
    // 1234567 gives "1.23457e+06", 0.5 gives "0.5".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

std::string qx::FormatFixed(double value, int precision)
{
    // The largest double has 309 digits before the point; with sign and point that leaves room for
    // 89 decimals. Beyond the buffer to_chars reports an error, which gives "0".
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}
