/*
 * Appends entries to a version file, escapes text for XML, formats and reads numbers, and gives
 * the date and time as text. The functions share no state and can be called in any order. Trouble
 * is told by the return value: an errno, false, zero or a text of zeros.
 */
#include "tools/common/ToolCommon.h"

#include "core/persist/AsciiChars.h"
#include "core/persist/Clock.h"
#include "core/persist/NumberText.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <sys/stat.h>

namespace qx::tools {

int AppendVersionEntry(std::string_view name, std::string_view version)
{
    // A folder that is already there is the normal case from the second run on, so EEXIST is no
    // failure.
    if (mkdir("./temp", 0755) != 0 && errno != EEXIST)
        return errno;
    std::FILE* f = std::fopen("./temp/versions.xml", "a");
    if (!f)
        return errno;
    std::string line = "<" + std::string(name) + ">" + std::string(version) + "</" +
                       std::string(name) + ">\n";
    const bool written = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    // Kept before fclose, which may change errno. The text is buffered, so a full disk may show up
    // only when fclose flushes it; EIO stands in for an errno of 0, because 0 means success here.
    const int writeErr = errno;
    if (std::fclose(f) != 0)
        return errno ? errno : EIO;
    return written ? 0 : (writeErr ? writeErr : EIO);
}

std::string EscapeXml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        // One pass over the input, so the ampersands it adds are not escaped again: "a<b" becomes
        // "a&lt;b".
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Fixed(double value, int precision)
{
    return qx::FormatFixed(value, precision);
}

namespace {
}  // namespace

double LeadingNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && qx::IsSpace(text[i]))
        ++i;
    // from_chars takes a minus sign but no plus, so the plus is stepped over here.
    if (i < text.size() && text[i] == '+')
        ++i;
    double value = 0;
    // Stops at the first character that does not fit: " 12.5mm" gives 12.5.
    auto r = std::from_chars(text.data() + i, text.data() + text.size(), value);
    return r.ec == std::errc() ? value : 0.0;
}

bool ParseNumber(std::string_view text, double& value)
{
    size_t b = 0, e = text.size();
    while (b < e && qx::IsSpace(text[b]))
        ++b;
    while (e > b && qx::IsSpace(text[e - 1]))
        --e;
    if (b < e && text[b] == '+')
        ++b;
    if (b == e)
        return false;
    // Parsed into a local, so the caller's value stays as it was on failure. The fixed format
    // stops at an exponent, so "1e3" leaves characters over and is refused.
    double v = 0;
    auto r = std::from_chars(text.data() + b, text.data() + e, v, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != text.data() + e)
        return false;
    value = v;
    return true;
}

namespace {
std::string TwoDigits(int v)
{
    char b[3] = {char('0' + (v / 10) % 10), char('0' + v % 10), 0};
    return b;
}
}  // namespace

std::string DateText()
{
    struct tm t {};
    if (GetCurrentLocalTime(t) == kNoTime)
        return "00/00/00";
    // tm_mon counts from 0 and tm_year from 1900: a tm_year of 106 gives "06".
    return TwoDigits(t.tm_mon + 1) + "/" + TwoDigits(t.tm_mday) + "/" + TwoDigits(t.tm_year % 100);
}

std::string TimeText()
{
    struct tm t {};
    if (GetCurrentLocalTime(t) == kNoTime)
        return "00:00:00";
    return TwoDigits(t.tm_hour) + ":" + TwoDigits(t.tm_min) + ":" + TwoDigits(t.tm_sec);
}

}  // namespace qx::tools
