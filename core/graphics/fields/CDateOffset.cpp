/*
 * Turns the offsets of a date field into their 24-character text and back, and applies them to the
 * clock. Parsing and formatting mirror each other, except that weeks are folded into days on the
 * way out. The calculation runs under the time conversion lock: it shifts the clock in seconds,
 * converts to local time, moves the date and lets the C library's calendar rules settle the
 * result. The finished broken-down time then becomes a record with its ISO week. A record also has
 * a colon-separated text form of its own.
 */
#include "core/graphics/fields/CDateOffset.h"

#include "core/persist/Clock.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace {

// One field of the offsets text: leading spaces, an optional '-', then digits
// up to the field's end.
bool ReadOffsetField(std::string_view field, int& value)
{
    // "  -5" gives -5. A blank field fails, and so does "5   ", because from_chars stops before
    // the field's end.
    std::size_t i = 0;
    while (i < field.size() && field[i] == ' ')
        ++i;
    if (i == field.size())
        return false;
    const char* first = field.data() + i;
    const char* last = field.data() + field.size();
    if (*first == '+')
        return false;  // from_chars would refuse it anyway; keep the rule visible
    int result = 0;
    auto [ptr, ec] = std::from_chars(first, last, result);
    if (ec != std::errc() || ptr != last)
        return false;
    value = result;
    return true;
}

void AppendField(std::string& text, long long value)
{
    // Sixteen characters are enough: weeks * 7 + days from two ints has at most 11 digits and a
    // sign. to_chars writes no terminator, so the length comes from its end pointer.
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    const std::size_t length = static_cast<std::size_t>(end - buffer);
    // 7 becomes "   7" and -12 becomes " -12". 12345 keeps its five characters and pushes the
    // later fields out of their columns.
    if (length < 4)
        text.append(4 - length, ' ');
    text.append(buffer, length);
}

bool IsLeapFullYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// ISO weeks of the year that holds `jan1Weekday` (1 Monday .. 7 Sunday) on 1 January.
int IsoWeeksInYear(int year, int jan1Weekday)
{
    // A year has 53 ISO weeks when it starts on a Thursday, or on a Wednesday in a leap year.
    // 2020, a leap year from a Wednesday, has 53; 2021, from a Friday, has 52.
    return (jan1Weekday == 4 || (jan1Weekday == 3 && IsLeapFullYear(year))) ? 53 : 52;
}

CTimeRecord EpochRecord()
{
    CTimeRecord record;
    record.day = 1;
    record.month = 1;
    record.year = 1970;
    record.week = 1;
    record.weekday = 1;
    record.dayOfYear = 1;
    return record;
}

// mktime with the wall-clock fields as given; daylight saving is decided anew.
bool Normalise(struct tm& time)
{
    // A moved date can lie on the other side of a daylight saving change; keeping the old flag
    // would shift the hour.
    time.tm_isdst = -1;
    return MakeTime(time) != kNoTime;
}

}  // namespace

std::string CTimeRecord::ToText() const
{
    std::string text;
    for (int value : {day, month, year, hour, minute, second, week, weekday, dayOfYear}) {
        char buffer[16];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
        (void)ec;
        text.append(buffer, end);
        text.push_back(':');
    }
    return text;
}

bool CTimeRecord::FromText(const char* text)
{
    if (!text)
        return false;
    // Collected here first, so that a text failing halfway leaves the record as it was.
    int values[9];
    const char* p = text;
    const char* end = text + std::strlen(text);
    for (int i = 0; i < 9; ++i) {
        auto [ptr, ec] = std::from_chars(p, end, values[i]);
        if (ec != std::errc())
            return false;
        p = ptr;
        // A ':' is required after the first eight numbers and optional after the ninth, where the
        // text must then end.
        if (p < end && *p == ':')
            ++p;
        else if (i < 8 || p != end)
            return false;
    }
    if (p != end)
        return false;
    day = values[0];
    month = values[1];
    year = values[2];
    hour = values[3];
    minute = values[4];
    second = values[5];
    week = values[6];
    weekday = values[7];
    dayOfYear = values[8];
    return true;
}

bool ParseDateOffset(CDateOffset& out, const char* text)
{
    if (!text)
        return false;
    // Characters after the 24th are not looked at; a shorter text is refused.
    std::string_view all(text, ::strnlen(text, 24));
    if (all.size() < 24)
        return false;
    int fields[6];
    for (int i = 0; i < 6; ++i)
        if (!ReadOffsetField(all.substr(static_cast<std::size_t>(i) * 4, 4), fields[i]))
            return false;
    out.seconds = fields[0];
    out.minutes = fields[1];
    out.hours = fields[2];
    out.days = fields[3];
    // The text has no weeks: 2 weeks and 3 days were written as 17 days and come back as days.
    out.weeks = 0;
    out.months = fields[4];
    out.years = fields[5];
    return true;
}

bool ValidateDateOffset(int years, int months, int days, int weeks, int hours, int minutes,
                        int seconds)
{
    auto within = [](int v, int low, int high) { return v >= low && v <= high; };
    // Each number is checked alone, not the sum of days and weeks, and fits into four characters
    // by itself.
    return within(years, -20, 20) && within(months, -12, 240) && within(days, -999, 999) &&
           within(weeks, -142, 142) && within(hours, -99, 999) && within(minutes, -99, 999) &&
           within(seconds, -99, 999);
}

int IsoWeekNumber(const struct tm& time)
{
    const int year = time.tm_year + 1900;
    const int weekday = time.tm_wday == 0 ? 7 : time.tm_wday;  // Monday 1 .. Sunday 7
    const int yday = time.tm_yday + 1;
    // Friday 1 January 2021 gives (1 - 5 + 10) / 7 = 0, so it belongs to the last week of 2020.
    // Tuesday 31 December 2024 gives (366 - 2 + 10) / 7 = 53, but 2024 has 52 weeks, so it is week
    // 1.
    const int week = (yday - weekday + 10) / 7;
    // Weekday of 1 January, Monday 1 .. Sunday 7.
    const int jan1 = ((weekday - 1 - (yday - 1)) % 7 + 7) % 7 + 1;
    if (week < 1) {
        const int previousDays = IsLeapFullYear(year - 1) ? 366 : 365;
        // Steps back by the length of the previous year: from Friday (5) over 366 days gives 3, a
        // Wednesday.
        const int previousJan1 = ((jan1 - 1 - previousDays) % 7 + 7) % 7 + 1;
        return IsoWeeksInYear(year - 1, previousJan1);
    }
    if (week > IsoWeeksInYear(year, jan1))
        return 1;
    return week;
}

std::string qx::FormatDateOffset(const CDateOffset& offset)
{
    std::string text;
    text.reserve(24);
    // In 64 bits: a days field past the int range shows as too long instead of wrapping.
    const long long days = static_cast<long long>(offset.weeks) * 7 + offset.days;
    AppendField(text, offset.seconds);
    AppendField(text, offset.minutes);
    AppendField(text, offset.hours);
    AppendField(text, days);
    AppendField(text, offset.months);
    AppendField(text, offset.years);
    return text;
}

CTimeRecord qx::TimeRecordFromTm(const struct tm& time)
{
    CTimeRecord record;
    record.hour = time.tm_hour;
    record.minute = time.tm_min;
    record.second = time.tm_sec;
    record.year = time.tm_year + 1900;
    record.month = time.tm_mon + 1;
    record.day = time.tm_mday;
    // Needs tm_wday and tm_yday to match the date, so a changed time must be normalised before it
    // comes here.
    record.week = IsoWeekNumber(time);
    record.weekday = time.tm_wday;
    record.dayOfYear = time.tm_yday;
    return record;
}

bool qx::ComputeTimeRecord(const CDateOffset& offset, CTimeRecord& out)
{
    LockTimeConversion();
    // Gives the lock back on every return below.
    struct Unlock {
        ~Unlock() { UnlockTimeConversion(); }
    } unlock;

    // Set before the first failure exit, so that each false return leaves this record.
    out = EpochRecord();
    const int64_t now = NowSeconds();
    if (now == kNoTime)
        return false;
    // In 64 bits, as hours * 3600 passes the int range above 596523 hours.
    const int64_t shift = static_cast<int64_t>(offset.hours) * 3600 +
                          static_cast<int64_t>(offset.minutes) * 60 + offset.seconds;
    struct tm time {};
    // The time part can already change the day: 23:30 plus one hour makes the date step below
    // start from the next day.
    if (!ToLocalTime(now + shift, time))
        return false;

    // Far beyond any calendar the library handles; also keeps the sums below in range.
    constexpr long long kLimit = 10000000;
    const long long days = static_cast<long long>(offset.weeks) * 7 + offset.days;
    if (days > kLimit || days < -kLimit || offset.months > kLimit || offset.months < -kLimit ||
        offset.years > kLimit || offset.years < -kLimit)
        return false;
    if (days != 0) {
        // The day may run past the month's end: 30 January + 5 is 35 January, which normalises to
        // 4 February.
        time.tm_mday += static_cast<int>(days);
        if (!Normalise(time))
            return false;
    } else if (offset.months != 0) {
        // The month wanted, 0-based: January (0) - 1 gives -1 + 12 = 11, December.
        const int expected = ((time.tm_mon + offset.months) % 12 + 12) % 12;
        time.tm_mon += offset.months;
        if (!Normalise(time))
            return false;
        if (time.tm_mon != expected) {  // 31 January + 1 month: last day of February
            // 31 February has become 3 March in a common year; day 0 of March is the last day of
            // February.
            time.tm_mday = 0;
            if (!Normalise(time))
                return false;
        }
    } else if (offset.years != 0) {
        const int month = time.tm_mon;
        time.tm_year += offset.years;
        if (!Normalise(time))
            return false;
        if (time.tm_mon != month) {  // 29 February into a common year: 28 February
            time.tm_mday = 0;
            if (!Normalise(time))
                return false;
        }
    }
    out = TimeRecordFromTm(time);
    return true;
}
