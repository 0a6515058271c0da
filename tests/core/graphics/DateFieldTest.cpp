/*
 * Checks how a date field gets from the clock to its text. ComputeTimeRecord reads the clock,
 * applies an offset and fills a record; ComposeDateText then turns the record into characters, one
 * item code after another. The tests freeze the clock with ScopedFixedClock and build their
 * instants with LocalSeconds in one fixed time zone, so results do not depend on the machine. The
 * fixed-width text form of offsets, their limits and the text form of records are checked as well.
 */
#include "core/graphics/CDateOffset.h"
#include "core/graphics/internal/DateFormat.h"
#include "core/persist/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Every test here runs in one fixed zone with daylight saving.
class BerlinTime : public ::testing::Environment {
public:
    // The C library takes over a changed TZ reliably after tzset, so both calls are needed before
    // a test converts a time.
    void SetUp() override
    {
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
};
// Registered during static initialisation, so SetUp runs before the first test body. Googletest
// owns and deletes the object. Calling LocalSeconds from another static initialiser would come too
// early for the zone.
const auto* const g_zone = ::testing::AddGlobalTestEnvironment(new BerlinTime);

// Takes the calendar year and a month from 1 to 12. Noon is the default because it is far from the
// night hours in which daylight saving changes.
int64_t LocalSeconds(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value makes mktime work out for itself whether daylight saving applies on that
    // date.
    t.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&t));
}

CTimeRecord RecordAt(int64_t seconds, const CDateOffset& offset = {})
{
    // The clock is frozen for the scope of this object, so it must be alive while the record is
    // computed.
    qx::ScopedFixedClock clock(seconds);
    CTimeRecord record;
    EXPECT_TRUE(qx::ComputeTimeRecord(offset, record));
    return record;
}

std::string Strftime(const char* format, const struct tm& t)
{
    char buffer[32];
    const std::size_t n = strftime(buffer, sizeof buffer, format, &t);
    return std::string(buffer, n);
}

TEST(DateOffsetTest, WeekAndDayOfYearMatchStrftimeFrom1990To2040)
{
    int checked = 0;
    // Both ends are included: 51 years of 365 days plus 13 leap days give the 18628 checked below.
    for (int64_t s = LocalSeconds(1990, 1, 1); s <= LocalSeconds(2040, 12, 31); ) {
        struct tm t {};
        const time_t tt = static_cast<time_t>(s);
        localtime_r(&tt, &t);
        const CTimeRecord r = RecordAt(s);
        ASSERT_EQ(r.week, std::stoi(Strftime("%V", t)))
            << Strftime("%Y-%m-%d", t);
        // The record counts days of the year from 0 while %j starts at 001, hence the + 1.
        ASSERT_EQ(r.dayOfYear + 1, std::stoi(Strftime("%j", t))) << Strftime("%Y-%m-%d", t);
        ASSERT_EQ(r.day, t.tm_mday);
        ASSERT_EQ(r.weekday, t.tm_wday);
        // Next day at noon, whatever daylight saving does.
        t.tm_mday += 1;
        t.tm_hour = 12;
        t.tm_isdst = -1;
        s = static_cast<int64_t>(mktime(&t));
        ++checked;
    }
    EXPECT_EQ(checked, 18628);
}

TEST(DateOffsetTest, OneDateGroupAppliesWithMonthEndCorrection)
{
    struct Case {
        const char* what;
        int64_t now;
        CDateOffset offset;
        int year, month, day, hour;
    };
    // Days and weeks take precedence over months, and months over years; the lower-ranking part is
    // then ignored. A day missing in the target month falls back to its last one: 31 January plus
    // 13 months is 28 February 2026. Days and weeks add up, so 3 days and 1 week move 10 January
    // by 10 days.
    const Case cases[] = {
        {"31 Jan + 1 month", LocalSeconds(2025, 1, 31), {.months = 1}, 2025, 2, 28, 12},
        {"31 Jan + 1 month, leap year", LocalSeconds(2024, 1, 31), {.months = 1}, 2024, 2, 29, 12},
        {"29 Feb + 1 year", LocalSeconds(2024, 2, 29), {.years = 1}, 2025, 2, 28, 12},
        {"31 Mar - 1 month", LocalSeconds(2025, 3, 31), {.months = -1}, 2025, 2, 28, 12},
        {"31 Jan + 13 months", LocalSeconds(2025, 1, 31), {.months = 13}, 2026, 2, 28, 12},
        {"days and months: days only", LocalSeconds(2025, 1, 10), {.months = 1, .days = 2}, 2025, 1, 12, 12},
        {"months and years: month only", LocalSeconds(2025, 1, 10), {.years = 1, .months = 1}, 2025, 2, 10, 12},
        {"weeks count as 7 days", LocalSeconds(2025, 1, 10), {.days = 3, .weeks = 1}, 2025, 1, 20, 12},
        {"hours cross midnight", LocalSeconds(2025, 12, 31, 23), {.hours = 2}, 2026, 1, 1, 1},
        {"day across daylight saving keeps the hour", LocalSeconds(2025, 3, 29, 12), {.days = 1}, 2025, 3, 30, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CTimeRecord r = RecordAt(c.now, c.offset);
        EXPECT_EQ(r.year, c.year);
        EXPECT_EQ(r.month, c.month);
        EXPECT_EQ(r.day, c.day);
        EXPECT_EQ(r.hour, c.hour);
    }
}

TEST(DateOffsetTest, ClockWithoutTimeGivesThe1970Record)
{
    qx::ScopedFixedClock clock(kNoTime);
    CTimeRecord r;
    // A value that differs from the fallback, so that the comparison shows the record is
    // overwritten on failure.
    r.year = 2000;
    EXPECT_FALSE(qx::ComputeTimeRecord({}, r));
    // Members run hour, minute, second, year, month, day, week, weekday, day of year. The last
    // three are fixed at 1 and not worked out from the calendar.
    const CTimeRecord expected{0, 0, 0, 1970, 1, 1, 1, 1, 1};
    EXPECT_EQ(r, expected);

    // An offset far beyond any calendar fails the same way instead of overflowing.
    qx::ScopedFixedClock now(LocalSeconds(2025, 1, 1));
    EXPECT_FALSE(qx::ComputeTimeRecord({.years = 2000000000}, r));
    EXPECT_EQ(r, expected);
}

TEST(DateOffsetTest, ValueTextAndItsReading)
{
    // The text has six right-aligned fields of four characters: seconds, minutes, hours, days,
    // months, years. Weeks have no field of their own and are folded into the days, here 3 + 7 =
    // 10.
    EXPECT_EQ(qx::FormatDateOffset({.days = 3, .weeks = 1}), "   0   0   0  10   0   0");
    EXPECT_EQ(qx::FormatDateOffset({1, 2, 3, 0, 4, 5, 6}), "   6   5   4   3   2   1");
    EXPECT_EQ(qx::FormatDateOffset({.days = -999}).size(), 24u);
    // -999 just fills its four characters; -1000 needs five, so the text grows to 25 and is not
    // cut. A size above 24 thus marks an offset that does not fit.
    EXPECT_EQ(qx::FormatDateOffset({.days = -1000}).size(), 25u);
    EXPECT_GT(qx::FormatDateOffset({.days = 5, .weeks = 2147483647}).size(), 24u);

    struct Case {
        const char* text;
        bool ok;
        CDateOffset expected;
    };
    // Reading goes by position, so full fields may touch: in "   09999" the hours are 0 and the
    // days 9999. Text after the 24th character is ignored, and weeks come back as 0 because they
    // were folded into the days.
    const Case cases[] = {
        {"   6   5   4   3   2   1", true, {1, 2, 3, 0, 4, 5, 6}},
        {"  -1-999   09999   0 -20", true, {-20, 0, 9999, 0, 0, -999, -1}},
        {"   0   0   0  10   0   0 and more", true, {.days = 10}},
        {"   0   0   0  10   0", false, {}},   // short
        {"   0   0   0  1x   0   0", false, {}},
        {"   0   0   0 1 0   0   0", false, {}},  // space inside a field
        {"   0   0   0    +1   0", false, {}},
        {"                       0", false, {}},  // blank fields
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The sevens make a partial write visible: a failed read must leave all seven members
        // alone.
        CDateOffset out{7, 7, 7, 7, 7, 7, 7};
        EXPECT_EQ(ParseDateOffset(out, c.text), c.ok);
        const CDateOffset unchanged{7, 7, 7, 7, 7, 7, 7};
        EXPECT_EQ(out, c.ok ? c.expected : unchanged);
    }
    CDateOffset out;
    EXPECT_FALSE(ParseDateOffset(out, nullptr));
}

TEST(DateOffsetTest, OperatorLimits)
{
    EXPECT_TRUE(ValidateDateOffset(20, 240, 999, 142, 999, 999, 999));
    // The limits are not symmetric: the second value goes from -12 to 240 and the last three
    // accept 999 but have -99 as their lower extreme. 142 weeks are 994 days, the most whole weeks
    // that fit into 999 days.
    EXPECT_TRUE(ValidateDateOffset(-20, -12, -999, -142, -99, -99, -99));
    const int over[7][7] = {
        {21, 0, 0, 0, 0, 0, 0}, {0, 241, 0, 0, 0, 0, 0}, {0, -13, 0, 0, 0, 0, 0},
        {0, 0, 1000, 0, 0, 0, 0}, {0, 0, 0, -143, 0, 0, 0}, {0, 0, 0, 0, -100, 0, 0},
        {0, 0, 0, 0, 0, 0, 1000},
    };
    for (const auto& o : over)
        EXPECT_FALSE(ValidateDateOffset(o[0], o[1], o[2], o[3], o[4], o[5], o[6]));
}

TEST(DateOffsetTest, TimeRecordText)
{
    const CTimeRecord r{13, 5, 9, 2026, 4, 5, 14, 0, 94};
    // The text starts with the date and puts the time after it, unlike the member order, and ends
    // with a colon. FromText refuses a missing field, a tenth field or another separator and then
    // changes nothing.
    EXPECT_EQ(r.ToText(), "5:4:2026:13:5:9:14:0:94:");
    CTimeRecord back;
    ASSERT_TRUE(back.FromText(r.ToText().c_str()));
    EXPECT_EQ(back, r);
    for (const char* bad : {"", "5:4:2026", "5:4:2026:13:5:9:14:0:94:7", "5;4:2026:13:5:9:14:0:94:", "a"}) {
        SCOPED_TRACE(bad);
        CTimeRecord untouched = r;
        EXPECT_FALSE(untouched.FromText(bad));
        EXPECT_EQ(untouched, r);
    }
}

// Items as the template reader writes them.
std::vector<int> Items(std::initializer_list<int> items) { return items; }

TEST(DateFormatTest, ItemsShowTheRecord)
{
    // The list starts with Monday, whereas weekday 0 in a record is Sunday, so Sunday takes the
    // seventh entry.
    const std::vector<std::string> weekdays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sunday"};
    const std::vector<std::string> months = {"Jan", "Feb", "Mär", "Apr"};
    qx::DateNames names;
    names.lists[qx::kWeekdayNames] = &weekdays;
    names.widths[qx::kWeekdayNames] = 6;
    names.lists[qx::kMonthNames] = &months;
    names.widths[qx::kMonthNames] = 3;

    // Sunday 5 April 2026, 0:30:07, ISO week 14, day of year 94 (0-based).
    const CTimeRecord sunday{0, 30, 7, 2026, 4, 5, 14, 0, 94};
    const CTimeRecord jan1{13, 5, 0, 1999, 1, 1, 53, 5, 0};
    const CTimeRecord march{9, 0, 0, 2026, 3, 1, 9, 0, 59};
    struct Case {
        const char* format;
        std::vector<int> items;
        // Held by reference, so the records above must outlive the table.
        const CTimeRecord& record;
        const char* shown;
    };
    // Numbers are built digit by digit, and a position has separate codes for a shown and a
    // dropped leading zero: 1, 0 gives "05" where 2, 0 gives "5". Name items give one letter at a
    // time, not one byte, so three of them show "Mär"; surplus ones give nothing, and a second
    // name starts again at its first letter. The day of the year is shown from 1, so 94 becomes
    // "095". Unknown codes leave a space.
    const Case cases[] = {
        {"dd.mm.yyyy", Items({1, 0, 34, 10, 9, 34, 16, 15, 14, 13}), sunday, "05.04.2026"},
        {"d.m.y", Items({2, 0, 34, 11, 9, 34, 13}), sunday, "5.4.6"},
        {"yyy / yy", Items({15, 14, 13, 37, 14, 13}), jan1, "999/99"},
        {"x", Items({7}), sunday, "7"},
        {"xn", Items({8, 8, 8, 8, 8, 8, 39}), sunday, "Sunday"},
        {"xn twice, shorter name", Items({8, 8, 8, 8, 8, 8, 39, 35, 8, 8, 8, 8, 8, 8, 39}), jan1, "Fri Fri"},
        {"mn with a two-byte letter", Items({12, 12, 12, 39}), march, "Mär"},
        {"dn without a list", Items({3, 3, 39, 36}), sunday, "-"},
        {"jul", Items({20, 19, 18}), jan1, "001"},
        {"jul late", Items({20, 19, 18}), sunday, "095"},
        {"ww w", Items({5, 4, 35, 6, 4}), sunday, "14 14"},
        {"ha a at 0:30", Items({32, 30, 35, 33}), sunday, "12 am"},
        {"ha a at 13:05", Items({32, 30, 35, 33}), jan1, "1 pm"},
        {"hh:mm:ss", Items({28, 27, 38, 25, 24, 38, 22, 21}), sunday, "00:30:07"},
        {"h:m:s", Items({29, 27, 38, 26, 24, 38, 23, 21}), sunday, "0:30:7"},
        {"31 and unknown codes", Items({31, 40, -1}), jan1, "0  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(qx::ComposeDateText(c.items.data(), static_cast<int>(c.items.size()), c.record, names),
                  c.shown);
    }
}

}  // namespace
