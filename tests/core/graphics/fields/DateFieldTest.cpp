/*
 * Checks date and time fields from the calendar arithmetic up to the finished field. The first
 * tests take an offset and a pinned clock through qx::ComputeTimeRecord to a CTimeRecord, and read
 * and write the text forms of both types. The next feeds such records and lists of item codes to
 * qx::ComposeDateText. The rest drive CDate, where a format, offsets, name lists and perhaps a
 * fixed time are set first and Update then composes the text, and they follow what clones and
 * assigned copies share or own. Local times depend on the zone that a global test environment sets
 * before the first test runs.
 */
#include "core/graphics/fields/CDate.h"
#include "core/graphics/fields/CDateOffset.h"
#include "core/graphics/fields/internal/DateFormat.h"
#include "core/persist/Clock.h"
#include "tests/core/graphics/fields/DynamicTestKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Every test here runs in one fixed zone with daylight saving.
class BerlinTime : public ::testing::Environment {
public:
    void SetUp() override
    {
        // localtime_r need not read TZ by itself, so tzset has to follow the change; otherwise
        // conversions could still use the zone of the machine.
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
};
// Registered during static initialization, so that it is known before the tests start. GoogleTest
// takes ownership of the object, hence no delete. SetUp runs only later, so LocalSeconds must not
// be used to initialize a global: it would convert in the machine's own zone.
const auto* const g_zone = ::testing::AddGlobalTestEnvironment(new BerlinTime);

// Turns a local calendar time into seconds since 1970. The default of noon keeps plain dates well
// away from midnight and from the night hours in which the clocks change.
int64_t LocalSeconds(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value makes mktime work out itself whether daylight saving holds on that date; 0
    // would put summer times an hour off.
    t.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&t));
}

// Computes the record for one moment. The clock stays pinned only until the function returns, so
// callers can ask for one moment after another. A failure is reported without ending the calling
// test, which still gets a record.
CTimeRecord RecordAt(int64_t seconds, const CDateOffset& offset = {})
{
    qx::ScopedFixedClock clock(seconds);
    CTimeRecord record;
    EXPECT_TRUE(qx::ComputeTimeRecord(offset, record));
    return record;
}

// Returns an empty string if the result does not fit the buffer, because strftime then returns 0.
// The std::stoi calls below would throw on that.
std::string Strftime(const char* format, const struct tm& t)
{
    char buffer[32];
    const std::size_t n = strftime(buffer, sizeof buffer, format, &t);
    return std::string(buffer, n);
}

TEST(DateOffsetTest, WeekAndDayOfYearMatchStrftimeFrom1990To2040)
{
    int checked = 0;
    for (int64_t s = LocalSeconds(1990, 1, 1); s <= LocalSeconds(2040, 12, 31); ) {
        struct tm t {};
        const time_t tt = static_cast<time_t>(s);
        localtime_r(&tt, &t);
        const CTimeRecord r = RecordAt(s);
        // The C library serves as the independent reference: %V is the ISO 8601 week, so the first
        // days of January can belong to week 52 or 53 of the year before.
        ASSERT_EQ(r.week, std::stoi(Strftime("%V", t)))
            << Strftime("%Y-%m-%d", t);
        // %j counts from 001 while the record counts from 0, so 1 January is 0 in the record and 1
        // here.
        ASSERT_EQ(r.dayOfYear + 1, std::stoi(Strftime("%j", t))) << Strftime("%Y-%m-%d", t);
        ASSERT_EQ(r.day, t.tm_mday);
        ASSERT_EQ(r.weekday, t.tm_wday);
        // Next day at noon, whatever daylight saving does.
        t.tm_mday += 1;
        t.tm_hour = 12;
        // localtime_r has filled in the flag of the current day. Kept as it is, it would move the
        // result by an hour when the next day lies on the other side of a clock change.
        t.tm_isdst = -1;
        // mktime carries a day past the month's end onward, so 32 January becomes 1 February and
        // the loop needs no month lengths. Adding 86400 seconds instead would drift off noon at
        // each clock change.
        s = static_cast<int64_t>(mktime(&t));
        ++checked;
    }
    // Guards against a loop that skips or repeats days: 51 years of 365 days are 18615, and the 13
    // leap years from 1992 to 2040 bring it to 18628.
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
    // Of the date parts only one group applies: days with weeks go before months, and months
    // before years. A day the target month lacks becomes that month's last, so 31 January plus 13
    // months lands in February 2026 and is cut to 28. In the last case the clocks go forward
    // overnight; adding 24 hours would give 13:00, but a day keeps 12:00.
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
    // A value that differs from the expected one shows that a failed call still overwrites the
    // record.
    r.year = 2000;
    EXPECT_FALSE(qx::ComputeTimeRecord({}, r));
    // These are set values, not a computed date: a computed 1 January would have dayOfYear 0.
    const CTimeRecord expected{0, 0, 0, 1970, 1, 1, 1, 1, 1};
    EXPECT_EQ(r, expected);

    // An offset far beyond any calendar fails the same way instead of overflowing.
    qx::ScopedFixedClock now(LocalSeconds(2025, 1, 1));
    // The second clock is pinned while the first is still in scope, so this failure comes from the
    // offset and not from a clock without time.
    EXPECT_FALSE(qx::ComputeTimeRecord({.years = 2000000000}, r));
    EXPECT_EQ(r, expected);
}

TEST(DateOffsetTest, ValueTextAndItsReading)
{
    // The text holds six right-aligned fields of four characters, in the order seconds, minutes,
    // hours, days, months, years. Weeks have no field of their own and are folded into the days: 3
    // + 7 * 1 = 10.
    EXPECT_EQ(qx::FormatDateOffset({.days = 3, .weeks = 1}), "   0   0   0  10   0   0");
    EXPECT_EQ(qx::FormatDateOffset({1, 2, 3, 0, 4, 5, 6}), "   6   5   4   3   2   1");
    EXPECT_EQ(qx::FormatDateOffset({.days = -999}).size(), 24u);
    // Four characters are a minimum width. -999 just fills its field, while -1000 needs five and
    // pushes the text to 25, a length that SetValue of a field refuses.
    EXPECT_EQ(qx::FormatDateOffset({.days = -1000}).size(), 25u);
    // 7 * 2147483647 + 5 is 15032385534, more than a 32-bit int can hold. The text has to grow
    // rather than be clipped to its usual length.
    EXPECT_GT(qx::FormatDateOffset({.days = 5, .weeks = 2147483647}).size(), 24u);

    struct Case {
        const char* text;
        bool ok;
        CDateOffset expected;
    };
    // Reading goes by position, not by separators: "  -1-999   09999" splits after every fourth
    // character into -1, -999, 0 and 9999. Text after the 24th character is ignored, but a shorter
    // text, a blank field or a stray character makes the whole text fail.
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
        // Filled with sevens so that a partly read text would show: a refused one must leave all
        // seven members as they were.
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
    // The arguments run from years, months, days and weeks to hours, minutes and seconds. The
    // limits are not symmetric: months go from -12 to 240 and the time parts from -99 to 999. 142
    // weeks are 994 days, still within the 999 allowed for days; 143 would be 1001.
    EXPECT_TRUE(ValidateDateOffset(20, 240, 999, 142, 999, 999, 999));
    EXPECT_TRUE(ValidateDateOffset(-20, -12, -999, -142, -99, -99, -99));
    // Every row breaks a single limit by one, so a failure points at the limit concerned.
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
    // The members run hour, minute, second, year, month, day, week, weekday, dayOfYear, but the
    // text puts the date first and ends with a colon. 5 April is 31 + 28 + 31 + 4 = 94 days after
    // 1 January.
    const CTimeRecord r{13, 5, 9, 2026, 4, 5, 14, 0, 94};
    EXPECT_EQ(r.ToText(), "5:4:2026:13:5:9:14:0:94:");
    CTimeRecord back;
    ASSERT_TRUE(back.FromText(r.ToText().c_str()));
    EXPECT_EQ(back, r);
    // Unlike the offset text, a record text may not carry anything after its end: the 7 behind the
    // last colon is enough to refuse it, and the record stays untouched.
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
    // Names start with Monday, while a record counts Sunday as 0. Sunday therefore has to be taken
    // as day 7, which picks the last name here and shows as "7" in the case "x".
    const std::vector<std::string> weekdays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sunday"};
    const std::vector<std::string> months = {"Jan", "Feb", "Mär", "Apr"};
    qx::DateNames names;
    names.lists[qx::kWeekdayNames] = &weekdays;
    names.widths[qx::kWeekdayNames] = 6;
    names.lists[qx::kMonthNames] = &months;
    names.widths[qx::kMonthNames] = 3;

    // Sunday 5 April 2026, 0:30:07, ISO week 14, day of year 94 (0-based).
    const CTimeRecord sunday{0, 30, 7, 2026, 4, 5, 14, 0, 94};
    // The year began on a Friday, so by ISO 8601 its first day still belongs to week 53 of the
    // year before.
    const CTimeRecord jan1{13, 5, 0, 1999, 1, 1, 53, 5, 0};
    const CTimeRecord march{9, 0, 0, 2026, 3, 1, 9, 0, 59};
    struct Case {
        const char* format;
        std::vector<int> items;
        const CTimeRecord& record;
        const char* shown;
    };
    // Items are worked off in order, mostly one per character: {1, 0} shows day 5 as "05", {2, 0}
    // as "5". A name takes one code per place of its width and a closing 39, and a shorter name
    // leaves no gap ("Fri Fri"). Width counts characters, not bytes, so "Mär" fits into 3.
    // Midnight's hour shows as 12 am.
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

// A date field as the reader makes it.
std::unique_ptr<CDate> MakeDate(char kind, std::vector<int> items, const CDateOffset& offsets = {})
{
    // The item vector dies on return, so the field must not keep a pointer into it. A fixed time
    // can only be set afterwards, because SetFormat ends one.
    auto date = std::make_unique<CDate>();
    date->SetType(kind);
    date->SetFormat(items.data(), static_cast<int>(items.size()), offsets);
    return date;
}

TEST(DateFieldTest, FixedTimeShowsTheFormats)
{
    const std::vector<std::string> weekdays = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
    struct Case {
        const char* what;
        std::vector<int> items;
        CTimeRecord time;
        const char* shown;
    };
    const Case cases[] = {
        {"dd.mm.yyyy", {1, 0, 34, 10, 9, 34, 16, 15, 14, 13}, {12, 0, 0, 2026, 4, 5, 14, 0, 94}, "05.04.2026"},
        {"d.m.y", {2, 0, 34, 11, 9, 34, 13}, {12, 0, 0, 2026, 4, 5, 14, 0, 94}, "5.4.6"},
        {"Sunday x xn", {7, 35, 8, 8, 39}, {12, 0, 0, 2026, 4, 5, 14, 0, 94}, "7 Su"},
        {"1 Jan jul", {20, 19, 18}, {12, 0, 0, 2026, 1, 1, 1, 4, 0}, "001"},
        {"0:30 ha a", {32, 30, 35, 33}, {0, 30, 0, 2026, 1, 1, 1, 4, 0}, "12 am"},
        {"13:05 ha a", {32, 30, 35, 33}, {13, 5, 0, 2026, 1, 1, 1, 4, 0}, "1 pm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto date = MakeDate('D', c.items);
        date->SetWeekdayFormat("days", &weekdays, 2);
        // With a fixed time the field does not depend on the clock, so this test pins none.
        date->SetFixedTime(c.time);
        EXPECT_TRUE(date->Update(1));
        ASSERT_NE(date->GetDisplayText(), nullptr);
        EXPECT_STREQ(date->GetDisplayText(), c.shown);
    }
}

TEST(DateFieldTest, OffsetsOnTheClock)
{
    struct Case {
        const char* what;
        int64_t now;
        CDateOffset offset;
        const char* shown;
    };
    const std::vector<int> ddmmyyyy = {1, 0, 34, 10, 9, 34, 16, 15, 14, 13};
    // Without a time on the clock the field shows the 1970 record as it is; the five days are not
    // added to it.
    const Case cases[] = {
        {"31 Jan + 1 month", LocalSeconds(2025, 1, 31), {.months = 1}, "28.02.2025"},
        {"leap year", LocalSeconds(2028, 1, 31), {.months = 1}, "29.02.2028"},
        {"29 Feb + 1 year", LocalSeconds(2028, 2, 29), {.years = 1}, "28.02.2029"},
        {"days win over months", LocalSeconds(2025, 1, 10), {.months = 1, .days = 2}, "12.01.2025"},
        {"months win over years", LocalSeconds(2025, 1, 10), {.years = 1, .months = 1}, "10.02.2025"},
        {"no clock", kNoTime, {.days = 5}, "01.01.1970"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qx::ScopedFixedClock clock(c.now);
        auto date = MakeDate('D', ddmmyyyy, c.offset);
        date->Update(1);
        EXPECT_STREQ(date->GetDisplayText(), c.shown);
        CTimeRecord record;
        // The field still shows a date when the clock has no time, so this result is the way to
        // tell a real record from the substitute.
        EXPECT_EQ(date->GetTimeRecord(record), c.now != kNoTime);
    }
    // A fixed time ignores the offsets; mode 2 leaves the text alone.
    qx::ScopedFixedClock clock(LocalSeconds(2025, 1, 31));
    auto date = MakeDate('D', ddmmyyyy, {.days = 1});
    date->Update(0);
    EXPECT_STREQ(date->GetDisplayText(), "01.02.2025");
    date->SetFixedTime({0, 0, 0, 2030, 7, 9, 28, 2, 189});
    // Mode 2 leaves the old text standing even though the fixed time has changed. Mode 3 below
    // composes it anew and shows 9 July, not the 10th, as the day's offset no longer counts.
    date->Update(2);
    EXPECT_STREQ(date->GetDisplayText(), "01.02.2025");
    date->Update(3);
    EXPECT_STREQ(date->GetDisplayText(), "09.07.2030");
}

TEST(DateFieldTest, ValueIsTheOffsetsText)
{
    // The format plays no part here: the value of a date field is the text of its offsets, not the
    // date it shows.
    auto date = MakeDate('D', {0}, {.days = 3, .weeks = 1, .hours = 6});
    EXPECT_STREQ(date->GetValue(), "   0   0   6  10   0   0");
    EXPECT_EQ(date->GetLength(), 24);
    EXPECT_EQ(date->GetMaxLength(), 24);

    // A date field keeps its own hours (the day change of the template).
    EXPECT_EQ(date->SetValue("   0   0  12   1   2   0"), 1);
    EXPECT_STREQ(date->GetValue(), "   0   0   6   1   2   0");
    // The text asked for 12 hours, but the field keeps its 6. The extra parentheses are needed
    // because the macro would take the commas inside the braces for argument separators.
    EXPECT_EQ(date->GetOffsets(), (CDateOffset{.months = 2, .days = 1, .hours = 6}));

    // A time field takes them.
    auto time = MakeDate('T', {0});
    EXPECT_EQ(time->SetValue("   5   4  12   0   0   0"), 1);
    EXPECT_EQ(time->GetOffsets(), (CDateOffset{.hours = 12, .minutes = 4, .seconds = 5}));

    // Refused texts keep the offsets.
    for (const char* bad : {"nonsense", "   0   0  12   1   2", "   0   0  1x   1   2   0"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(date->SetValue(bad), 0);
        EXPECT_EQ(date->GetOffsets(), (CDateOffset{.months = 2, .days = 1, .hours = 6}));
    }
    // A text whose formatted form would pass 24 characters: the field's own
    // hours do not fit into four.
    auto wide = MakeDate('D', {0}, {.hours = 12345});
    // The text itself is well formed. Joined with the field's own 12345 hours it would come to 25
    // characters, so it is refused and the offsets stay.
    EXPECT_EQ(wide->SetValue("   0   0   0   1   0   0"), 0);
    EXPECT_EQ(wide->GetOffsets(), (CDateOffset{.hours = 12345}));
}

TEST(DateFieldTest, RendersTheComposedTextOntoTheRecords)
{
    qx::test::CGlyphFont font;
    qx::test::CRecords records(3);
    qx::test::CNotedPath path;
    // Monday's name has two characters and Wednesday's one, so the later update has to clear a
    // record that was in use.
    const std::vector<std::string> weekdays = {"ab", "ba", "a", "b", "a", "b", "a"};
    auto date = MakeDate('D', {8, 8, 39});
    date->SetWeekdayFormat(nullptr, &weekdays, 2);
    date->SetPlacement(records.List(), font.Get(), 0.0f, 0.0f);
    date->SetDrawingPath(&path);
    date->SetFixedTime({12, 0, 0, 2026, 4, 6, 15, 1, 95});  // Monday
    date->Update(0);
    EXPECT_EQ(records[0].GetItem(), font.Glyph('a'));
    EXPECT_EQ(records[1].GetItem(), font.Glyph('b'));
    EXPECT_EQ(records[2].GetItem(), nullptr);
    ASSERT_EQ(path.m_Calls.size(), 1u);
    EXPECT_EQ(path.m_Calls[0].mode, 0);
    EXPECT_EQ(path.m_Calls[0].field, date.get());
    // The path is told how much the drawn widths changed: from nothing to 0.6 for "a" plus 0.7 for
    // "b".
    EXPECT_FLOAT_EQ(path.m_Calls[0].value, 1.3f);

    // The same text again changes nothing and tells nobody.
    date->Update(1);
    EXPECT_EQ(path.m_Calls.size(), 1u);
    // Wednesday: one character, the second record loses its glyph.
    date->SetFixedTime({12, 0, 0, 2026, 4, 8, 15, 3, 97});
    date->Update(3);
    EXPECT_EQ(records[0].GetItem(), font.Glyph('a'));
    EXPECT_EQ(records[1].GetItem(), nullptr);
    EXPECT_EQ(path.m_Calls.size(), 2u);
    date->SetDrawingPath(nullptr);
}

TEST(DateFieldTest, ClonesAndJobCopiesOwnWhatTheyHold)
{
    qx::test::CGlyphFont font;
    qx::test::CRecords records(2);
    const std::vector<std::string> months = {"Jan", "Feb"};
    auto date = MakeDate('D', {12, 12, 12, 39, 35, 0}, {.days = 2});
    date->SetMonthFormat("months", &months, 3);
    date->SetName("when");
    date->SetUuid();
    date->SetPlacement(records.List(), font.Get(), 1.0f, 2.0f);
    date->SetFixedTime({12, 0, 0, 2026, 2, 3, 6, 2, 33});
    date->Update(0);

    // Both orders of destruction are tried, because a pointer shared by mistake would only dangle
    // in one of them.
    for (bool sourceFirst : {true, false}) {
        SCOPED_TRACE(sourceFirst ? "source destroyed first" : "copies destroyed first");
        // Clone returns a pointer to the base class. The object is released and wrapped again
        // under its real type, so ownership is never held twice.
        auto source = std::unique_ptr<CDate>(static_cast<CDate*>(date->Clone(false).release()));
        ASSERT_NE(source, nullptr);
        EXPECT_STREQ(source->GetUuid(), date->GetUuid());
        EXPECT_STREQ(source->GetValue(), date->GetValue());
        EXPECT_STREQ(source->GetMonthFormatName(), "months");
        EXPECT_EQ(source->GetPaths()->Count(), 2);
        source->Update(1);
        EXPECT_STREQ(source->GetDisplayText(), "Feb 3");

        auto withPaths = source->CloneWithPaths(true);
        EXPECT_TRUE(withPaths->OwnsRecords());
        EXPECT_STRNE(withPaths->GetUuid(), source->GetUuid());
        EXPECT_NE(withPaths->GetPaths()->GetPtrAt<PPath>(0), source->GetPaths()->GetPtrAt<PPath>(0));
        // The test font has no glyph for the "F" of "Feb 3", so the first record draws the
        // replacement, and the clone's own record has taken it over.
        EXPECT_EQ(withPaths->GetPaths()->GetPtrAt<PPath>(0)->GetItem(), font.Glyph('?'));

        auto job = std::make_unique<CDate>();
        *job = *source;
        EXPECT_TRUE(job->IsCopy());
        EXPECT_STREQ(job->GetDisplayText(), "Feb 3");
        EXPECT_EQ(*job->GetNames(qx::kMonthNames), months);
        // Assignment copies the name list itself. With a shared pointer to it, the update after
        // source.reset() would read freed memory.
        EXPECT_NE(job->GetNames(qx::kMonthNames), source->GetNames(qx::kMonthNames));
        job->Update(1);
        if (sourceFirst)
            source.reset();
        withPaths.reset();
        // Composing again is the real proof of ownership, since it needs the job's items, names
        // and records after the others have gone. In the second round the source is destroyed
        // last, when the loop body ends.
        job->Update(3);
        EXPECT_STREQ(job->GetDisplayText(), "Feb 3");
    }
}

// Offsets and a fixed time, each present or not, reach a clone and a job copy;
// a job copy from a date without them takes them away; the offsets a caller
// holds follow a new value.
TEST(DateFieldTest, OffsetsAndFixedTimeGoWithCopiesAndAway)
{
    const std::vector<int> items = {1, 0, 34, 10, 9};
    const CTimeRecord fixed = {12, 0, 0, 2026, 4, 5, 14, 0, 94};
    struct Case {
        CDateOffset offsets;
        bool fixedTime;
    };
    // Each case is copied over each, 16 pairs in all. The pairs with the empty case as source show
    // that old offsets and an old fixed time are removed and not merely left alone.
    const Case cases[] = {{{}, false}, {{.days = 3}, false}, {{}, true}, {{.months = 1, .hours = 5}, true}};
    for (const Case& from : cases) {
        for (const Case& over : cases) {
            SCOPED_TRACE(testing::Message() << from.offsets.days << '/' << from.offsets.months << '/'
                                            << from.fixedTime << " over " << over.offsets.days << '/'
                                            << over.offsets.months << '/' << over.fixedTime);
            auto date = MakeDate('D', items, from.offsets);
            if (from.fixedTime)
                date->SetFixedTime(fixed);
            auto target = MakeDate('D', items, over.offsets);
            if (over.fixedTime)
                target->SetFixedTime(fixed);
            *target = *date;
            auto clone = std::unique_ptr<CDate>(static_cast<CDate*>(date->Clone(false).release()));
            for (const CDate* d : {target.get(), clone.get()}) {
                EXPECT_EQ(d->GetOffsets(), from.offsets);
                EXPECT_EQ(d->HasFixedTime(), from.fixedTime);
                EXPECT_STREQ(d->GetValue(), date->GetValue());
            }
        }
    }
    auto date = MakeDate('D', items);
    const CDateOffset& held = date->GetOffsets();
    EXPECT_EQ(held, CDateOffset{});
    ASSERT_EQ(date->SetValue(qx::FormatDateOffset({.days = 4}).c_str()), 1);
    // The reference is fetched anew once the field has offsets; the one taken while it had none is
    // not read again. From here on it must follow the next value, so it shows 9 days without
    // another call.
    const CDateOffset& after = date->GetOffsets();
    EXPECT_EQ(after, (CDateOffset{.days = 4}));
    ASSERT_EQ(date->SetValue(qx::FormatDateOffset({.days = 9}).c_str()), 1);
    EXPECT_EQ(after, (CDateOffset{.days = 9}));
}

// Dates and times without offsets hold one value text between them, through
// copies too; a date with offsets, or given them later, has its own.
TEST(DateFieldTest, ValuesWithoutOffsetsShareOneText)
{
    const std::vector<int> items = {1, 0, 34, 10, 9};
    auto date = MakeDate('D', items);
    auto time = MakeDate('T', items);
    auto other = MakeDate('D', items, {.days = 1});
    ASSERT_NE(date->GetValue(), nullptr);
    EXPECT_EQ(std::string(date->GetValue()), qx::FormatDateOffset({}));
    // EXPECT_EQ on two char pointers compares addresses, which is the point here: both fields must
    // return the very same text. Where only the contents matter, EXPECT_STREQ or a std::string is
    // used.
    EXPECT_EQ(date->GetValue(), time->GetValue());
    EXPECT_NE(date->GetValue(), other->GetValue());
    auto clone = date->Clone(false);
    CDate job;
    job = *date;
    EXPECT_EQ(clone->GetValue(), date->GetValue());
    EXPECT_EQ(job.GetValue(), date->GetValue());

    ASSERT_EQ(job.SetValue(other->GetValue()), 1);
    EXPECT_STREQ(job.GetValue(), other->GetValue());
    // Equal offsets do not make two fields share: apart from the text for no offsets, each has its
    // own storage.
    EXPECT_NE(job.GetValue(), other->GetValue());
    ASSERT_EQ(other->SetValue(date->GetValue()), 1);
    EXPECT_EQ(std::string(other->GetValue()), qx::FormatDateOffset({}));
    // Changing the other fields must not have written into the text that these two still share.
    EXPECT_EQ(date->GetValue(), time->GetValue());
}

// Dates of one format hold one item list between them, through copies too; a
// format too long for the shared lists, or one past their number, is the
// field's own and outlives the field it was copied from.
TEST(DateFieldTest, FormatsLieOnceUnlessLongOrTooMany)
{
    const std::vector<int> items = {1, 0, 34, 10, 9};
    auto date = MakeDate('D', items);
    auto time = MakeDate('T', items);
    auto clone = date->Clone(false);
    ASSERT_EQ(date->GetItemCount(), 5);
    EXPECT_EQ(std::vector<int>(date->GetItems(), date->GetItems() + 5), items);
    EXPECT_EQ(time->GetItems(), date->GetItems());
    EXPECT_EQ(static_cast<CDate*>(clone.get())->GetItems(), date->GetItems());

    // The first format is too long to be shared. The other 299 differ in their last item, so no
    // two can use the same list and the shared ones run out.
    std::vector<std::vector<int>> formats(300, items);
    formats[0] = std::vector<int>(40, 12);  // longer than a shared list
    for (std::size_t i = 1; i < formats.size(); ++i)
        formats[i].push_back(static_cast<int>(i));  // more formats than shared lists
    for (const std::vector<int>& format : formats) {
        auto source = MakeDate('D', format);
        CDate job;
        job = *source;
        // The source goes before the copy's items are read, so a list that belonged to the source
        // alone would be caught here.
        source.reset();
        ASSERT_EQ(job.GetItemCount(), static_cast<int>(format.size()));
        EXPECT_EQ(std::vector<int>(job.GetItems(), job.GetItems() + format.size()), format);
    }
    // A format already held is still found after the shared lists have filled up.
    EXPECT_EQ(MakeDate('D', items)->GetItems(), date->GetItems());
}

// Each kind's list, width and name reach a clone and a job copy, and only that
// kind's; a list can be dropped again; a new format ends a fixed time.
TEST(DateFieldTest, NameListsOfEachKindAndTheFixedTimeGoWithCopies)
{
    const std::vector<std::string> names = {"one", "two"};
    // Both tables have to keep the order day, weekday, month, year, because the same index is also
    // passed to GetNames and GetNameWidth.
    const char* (CDate::*listName[])() const = {&CDate::GetDayFormatName, &CDate::GetWeekdayFormatName,
                                                &CDate::GetMonthFormatName, &CDate::GetYearFormatName};
    void (CDate::*setList[])(const char*, const std::vector<std::string>*, int) = {
        &CDate::SetDayFormat, &CDate::SetWeekdayFormat, &CDate::SetMonthFormat, &CDate::SetYearFormat};
    const std::vector<int> items = {1, 0, 34, 10, 9};
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        auto date = MakeDate('D', items);
        (date.get()->*setList[kind])("list", &names, 4);
        date->SetFixedTime({12, 0, 0, 2026, 4, 5, 14, 0, 94});
        auto clone = std::unique_ptr<CDate>(static_cast<CDate*>(date->Clone(false).release()));
        auto job = std::make_unique<CDate>();
        *job = *date;
        for (const CDate* d : {date.get(), clone.get(), job.get()}) {
            EXPECT_TRUE(d->HasFixedTime());
            for (int k = 0; k < 4; ++k) {
                ASSERT_EQ(d->GetNames(k) != nullptr, k == kind) << k;
                EXPECT_EQ(d->GetNameWidth(k), k == kind ? 4 : 0);
                // EXPECT_STREQ accepts two null pointers as equal, so one line covers the kind
                // that was set and the three that must have no name.
                EXPECT_STREQ((d->*listName[k])(), k == kind ? "list" : nullptr);
            }
            EXPECT_EQ(*d->GetNames(kind), names);
        }
        EXPECT_NE(job->GetNames(kind), date->GetNames(kind));

        (job.get()->*setList[kind])(nullptr, nullptr, 0);
        EXPECT_EQ(job->GetNames(kind), nullptr);
        EXPECT_EQ(job->GetNameWidth(kind), 0);
        EXPECT_EQ((job.get()->*listName[kind])(), nullptr);
        // Dropping the list in the copy must leave the source's list in place.
        EXPECT_NE(date->GetNames(kind), nullptr);

        // Even the same items count as a new format and end the fixed time. The clone made earlier
        // keeps its own, and one made from now on has none.
        date->SetFormat(items.data(), static_cast<int>(items.size()), {});
        EXPECT_FALSE(date->HasFixedTime());
        EXPECT_TRUE(clone->HasFixedTime());
        auto later = std::unique_ptr<CDate>(static_cast<CDate*>(date->Clone(false).release()));
        EXPECT_FALSE(later->HasFixedTime());
    }
}

}  // namespace
