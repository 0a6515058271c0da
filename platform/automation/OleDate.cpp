/*
 * Converts between calendar fields and a DATE by way of a day number counted from 1970-01-01. One
 * direction validates the fields, turns the date into days, shifts by kEpoch and attaches the time
 * of day as a fraction. The other splits the DATE, shifts back and unpacks year, month and day.
 * Both write their output only once every check has passed.
 */
#include "platform/automation/OleDate.h"

#include <cmath>

namespace qx {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // January and February count as months of the previous year, which puts the leap day at the
    // end of the shifted year.
    y -= m <= 2;
    // Rounds towards minus infinity, so yoe stays within 0..399 for negative years too.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing: for the last day of an era, doe 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399 and not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

bool IsLeap(unsigned y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1..12, as it indexes the table unchecked.
unsigned DaysInMonth(unsigned y, unsigned m)
{
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Works out as -25569.
const int64_t kEpoch = DaysFromCivil(1899, 12, 30);

}  // namespace

bool SystemTimeToVariantTime(const SYSTEMTIME& time, DATE* date)
{
    // The month test has to come before DaysInMonth, which relies on it.
    if (!date || time.wYear < 100 || time.wYear > 9999 || time.wMonth < 1 || time.wMonth > 12 || time.wDay < 1 ||
        time.wDay > DaysInMonth(time.wYear, time.wMonth) || time.wHour > 23 || time.wMinute > 59 ||
        time.wSecond > 59)
        return false;
    const int64_t days = DaysFromCivil(time.wYear, time.wMonth, time.wDay) - kEpoch;
    const double fraction =
        static_cast<double>(time.wHour * 3600 + time.wMinute * 60 + time.wSecond) / kSecondsPerDay;
    *date = days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
    return true;
}

bool VariantTimeToSystemTime(DATE date, SYSTEMTIME* time)
{
    // 0100-01-01 00:00 to 9999-12-31 23:59:59.
    if (!time || !std::isfinite(date) || date <= -657435.0 || date >= 2958466.0)
        return false;
    // Truncation towards zero makes -0.25 day 0 at 06:00, the same moment as 0.25.
    double whole = std::trunc(date);
    int64_t seconds = std::llround(std::fabs(date - whole) * kSecondsPerDay);
    if (seconds >= kSecondsPerDay) {
        whole += date < 0 ? -1.0 : 1.0;
        seconds = 0;
    }
    int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    const int64_t days = static_cast<int64_t>(whole) + kEpoch;
    CivilFromDays(days, year, month, day);
    // Needed after rounding: 2958465.999999 passes the first test but rounds up to day 2958466, in
    // year 10000.
    if (year < 100 || year > 9999)
        return false;
    time->wYear = static_cast<uint16_t>(year);
    time->wMonth = static_cast<uint16_t>(month);
    time->wDay = static_cast<uint16_t>(day);
    // days % 7 lies in -6..6, and adding 11 keeps the sum positive; day 0 gives 11 % 7 = 4.
    time->wDayOfWeek = static_cast<uint16_t>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    time->wHour = static_cast<uint16_t>(seconds / 3600);
    time->wMinute = static_cast<uint16_t>(seconds / 60 % 60);
    time->wSecond = static_cast<uint16_t>(seconds % 60);
    time->wMilliseconds = 0;
    return true;
}

}  // namespace qx
