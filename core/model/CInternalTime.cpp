/*
 * Keeps a calendar time as six integers and converts it to and from struct tm, a compact text and
 * named attributes. Reading and writing by name, copying and storing go through the table from
 * Fields. "Time" is a second view of the same six values, formatted and parsed on request, so it
 * is handled apart from the table.
 */
#include "core/model/CInternalTime.h"

#include "core/model/internal/ProductRecord.h"
#include "core/model/internal/ModelText.h"

#include <algorithm>
#include <cstdint>

using namespace qx::product;

namespace {

// "%.2d": at least two digits, a '-' before them for negative values.
std::string TwoDigits(int64_t value)
{
    // Padding is applied to the magnitude and the sign added afterwards, so -5 becomes "-05".
    // Negating in 64 bits is also sound for INT32_MIN.
    std::string digits = FormatInt(value < 0 ? -value : value);
    if (digits.size() < 2)
        digits.insert(0, 2 - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

}  // namespace

CInternalTime::CInternalTime(CPerDatabase* database) : PPersistent(database) {}

CInternalTime::CInternalTime(const struct tm& time) : PPersistent(nullptr)
{
    SetTime(time);
}

FieldTable<6> CInternalTime::Fields() const
{
    auto* self = const_cast<CInternalTime*>(this);
    return {{
        {"Year", FieldKind::Int, &self->m_iYear},
        {"Month", FieldKind::Int, &self->m_iMonth},
        {"Day", FieldKind::Int, &self->m_iDay},
        {"Hour", FieldKind::Int, &self->m_iHour},
        {"Minute", FieldKind::Int, &self->m_iMinute},
        {"Second", FieldKind::Int, &self->m_iSecond},
    }};
}

CInternalTime& CInternalTime::operator=(const CInternalTime& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

void CInternalTime::Assign(const PPersistent& other)
{
    if (&other == this)
        return;
    PPersistent::Assign(other);
    // An object of another type hands over only what PPersistent::Assign takes; UUID and time
    // values stay as they were.
    if (auto* time = dynamic_cast<const CInternalTime*>(&other)) {
        SetUuid(time->GetUuid());
        CopyTable(time->Fields(), Fields());
    }
}

void CInternalTime::SetTime(const struct tm& time)
{
    // int64 on the way: tm_year near INT_MAX must not overflow.
    auto clamp = [](int64_t v) { return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v); };
    // A tm_year of 124 gives 2024. Only the upper end is clamped, since adding cannot pass the
    // lower one.
    m_iYear = clamp(int64_t(time.tm_year) + 1900);
    m_iMonth = clamp(int64_t(time.tm_mon) + 1);
    m_iDay = time.tm_mday;
    m_iHour = time.tm_hour;
    m_iMinute = time.tm_min;
    m_iSecond = time.tm_sec;
}

void CInternalTime::GetTime(struct tm& out) const
{
    out = {};
    // int64 on the way: a year near INT_MIN must not overflow.
    out.tm_year = static_cast<int>(std::max<int64_t>(int64_t(m_iYear) - 1900, INT32_MIN));
    // Subtracting can only pass the lower end, so that is the one limited here.
    out.tm_mon = static_cast<int>(std::max<int64_t>(int64_t(m_iMonth) - 1, INT32_MIN));
    out.tm_mday = m_iDay;
    out.tm_hour = m_iHour;
    out.tm_min = m_iMinute;
    out.tm_sec = m_iSecond;
    out.tm_isdst = -1;
}

struct tm CInternalTime::GetTime() const
{
    struct tm out;
    GetTime(out);
    return out;
}

void CInternalTime::Set(int year, int month, int day, int hour, int minute, int second)
{
    m_iYear = year;
    m_iMonth = month;
    m_iDay = day;
    m_iHour = hour;
    m_iMinute = minute;
    m_iSecond = second;
}

std::string CInternalTime::Format() const
{
    // The century is lost: 1999 is written as "99y" and Parse would read it as 2099. The remainder
    // keeps the sign, so a negative year gives a '-' that Parse refuses.
    return TwoDigits(m_iYear % 100) + "y" + TwoDigits(m_iMonth) + "m" + TwoDigits(m_iDay) + "d" +
           TwoDigits(m_iHour) + "h" + TwoDigits(m_iMinute) + "m" + TwoDigits(m_iSecond) + "s";
}

bool CInternalTime::Parse(std::string_view text)
{
    // 'm' stands for both month and minute; the position in the sequence tells them apart.
    static const char units[6] = {'y', 'm', 'd', 'h', 'm', 's'};
    int32_t values[6];
    for (int i = 0; i < 6; ++i) {
        std::size_t end = 0;
        while (end < text.size() && IsDigit(text[end]))
            ++end;
        // At least two digits are needed, then the unit expected at this position. The length test
        // must come before text[end], as the digits may run to the end of the text.
        if (end < 2 || end >= text.size() || text[end] != units[i] ||
            !qx::product::ParseInt(text.substr(0, end), values[i]))
            return false;
        // Drops the number and its unit, so "24y06m..." goes on as "06m...".
        text.remove_prefix(end + 1);
    }
    // Text after the seconds is refused, and so is a year such as "100y", which would leave
    // 2000..2099. Members are set only after this, so a failed parse changes nothing.
    if (!text.empty() || values[0] > 99)
        return false;
    Set(2000 + values[0], values[1], values[2], values[3], values[4], values[5]);
    return true;
}

bool CInternalTime::GetAttribute(std::string_view name, std::string& value) const
{
    if (name == "UUID") {
        if (!HasUuid())
            return false;
        value = GetUuid();
        return true;
    }
    if (name == "Time") {
        value = Format();
        return true;
    }
    return GetTableAttribute(Fields(), name, value);
}

bool CInternalTime::SetAttribute(std::string_view name, const char* text)
{
    if (name == "Time")
        return text && Parse(text);
    int result = SetTableAttribute(Fields(), name, text);
    // A negative result passes the name on to the base class; otherwise only 1 counts as success.
    return result < 0 ? PPersistent::SetAttribute(name, text) : result == 1;
}

void CInternalTime::Store(COStream& os)
{
    AttributeList values;
    if (HasUuid())
        values.emplace_back("UUID", GetUuid());
    // "Time" is not written, as it can be formed again from these six values.
    AppendTable(Fields(), values);
    StoreAttributeRecord(*this, os, values);
}

void CInternalTime::Restore(CIStream& is)
{
    RestoreAttributeRecord(*this, is);
}
