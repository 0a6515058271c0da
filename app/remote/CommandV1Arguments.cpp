// How handlers read their arguments: the field cursor, raw tails and conversions,
// all in the C locale whatever the process locale.
#include "app/remote/CommandV1.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <string>
#include <system_error>

#include "core/persist/TextHelpers.h"
#include "platform/sys/BoundedFile.h"
#include "platform/sys/Utf16.h"

namespace {

bool IsArgumentBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::size_t SkipBlanks(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsArgumentBlank(text[i]))
        ++i;
    return i;
}

}  // namespace

bool CommandV1::NextField(std::string& field)
{
    field.clear();
    if (m_Cursor == kNoField)
        return false;
    std::size_t start = m_Cursor;
    while (start < m_Arguments.size() && m_Arguments[start] == ':')
        ++start;
    if (start >= m_Arguments.size()) {
        m_Cursor = kNoField;
        return false;
    }
    const std::size_t end = m_Arguments.find(':', start);
    field.assign(m_Arguments.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    m_Cursor = end == std::string_view::npos ? m_Arguments.size() : end + 1;
    return true;
}

std::string_view CommandV1::RawTail(std::size_t from) const
{
    // The argument text ends with the message's final ':', which is not part of it.
    if (from == kNoField || m_Arguments.empty() || from >= m_Arguments.size() - 1)
        return {};
    return m_Arguments.substr(from, m_Arguments.size() - 1 - from);
}

int CommandV1::ToInt(std::string_view text)
{
    std::size_t i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double CommandV1::ToReal(std::string_view text)
{
    std::size_t i = SkipBlanks(text);
    if (i < text.size() && text[i] == '+')
        ++i;
    double value = 0.0;
    const char* begin = text.data() + i;
    auto [ptr, ec] = std::from_chars(begin, text.data() + text.size(), value, std::chars_format::general);
    if (ptr == begin)
        return 0.0;
    // Out of range: atof's infinities and zeros.
    (void)ec;
    return value;
}

bool CommandV1::ToFlag(std::string_view text, bool& flag)
{
    if (text != "0" && text != "1")
        return false;
    flag = text == "1";
    return true;
}

bool CommandV1::ToSide(std::string_view text, bool allowActual, Side& side)
{
    if (text == "online")
        side = kOnline;
    else if (text == "offline")
        side = kOffline;
    else if (allowActual && text == "actual")
        side = kActual;
    else
        return false;
    return true;
}

bool CommandV1::CheckObjectName(std::string_view name, bool strict)
{
    if (name.empty() || name.size() > kMaxObjectNameLength)
        return false;
    // The program's names are UTF-8: a Latin-1 byte went into a layer as it came and made
    // job and list operations fail with codes that say nothing of the name.
    if (!qx::platform::IsValidUtf8(name))
        return false;
    return !strict || !HasInvalidFileNameChar(name);
}

bool CommandV1::FileExists(const char* path)
{
    // Opened without blocking: a named pipe or a device is no file here.
    return path && *path && qx::CheckOutsideFile(path) == qx::OutsideFileError::None;
}
