/*
 * Checks the conversion between calendar records and dates counted in days from 30 December 1899,
 * with the time of day as the fraction. One table is converted there and back; the other tests
 * cover rounding to whole seconds and input outside the permitted range.
 */
#include <gtest/gtest.h>

#include "platform/automation/OleDate.h"

namespace qx {
namespace {

// Does no checking, so the tests can also build records with impossible fields.
SYSTEMTIME Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    SYSTEMTIME t;
    t.wYear = static_cast<uint16_t>(y);
    t.wMonth = static_cast<uint16_t>(mo);
    t.wDay = static_cast<uint16_t>(d);
    t.wHour = static_cast<uint16_t>(h);
    t.wMinute = static_cast<uint16_t>(mi);
    t.wSecond = static_cast<uint16_t>(s);
    return t;
}

TEST(OleDateTest, RecordsAndDatesConvertBothWays)
{
    struct Row {
        SYSTEMTIME time;
        DATE date;
        uint16_t dayOfWeek;
    };
    // Before the epoch the fraction still counts forward within its day: -1.25 is day -1, 29
    // December, plus a quarter of a day, so 06:00. The rows of the years 100 and 9999 are the two
    // ends of the range.
    const Row rows[] = {
        {Make(2024, 6, 12, 10, 5, 7), 45455.420219907, 3},
        {Make(1899, 12, 30), 0.0, 6},
        {Make(1900, 1, 1, 12), 2.5, 1},
        {Make(1899, 12, 29, 6), -1.25, 5},
        {Make(100, 1, 1), -657434.0, 5},
        {Make(9999, 12, 31, 23, 59, 59), 2958465.0 + 86399.0 / 86400.0, 5},
        {Make(2000, 2, 29, 23, 59, 59), 36585.0 + 86399.0 / 86400.0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.date);
        DATE date = -99;
        ASSERT_TRUE(SystemTimeToVariantTime(row.time, &date));
        EXPECT_NEAR(date, row.date, 1e-9);
        SYSTEMTIME back;
        ASSERT_TRUE(VariantTimeToSystemTime(date, &back));
        EXPECT_EQ(back.wYear, row.time.wYear);
        EXPECT_EQ(back.wMonth, row.time.wMonth);
        EXPECT_EQ(back.wDay, row.time.wDay);
        EXPECT_EQ(back.wHour, row.time.wHour);
        EXPECT_EQ(back.wMinute, row.time.wMinute);
        EXPECT_EQ(back.wSecond, row.time.wSecond);
        // The record passed in has no weekday set; the way back works it out, with Sunday as 0.
        EXPECT_EQ(back.wDayOfWeek, row.dayOfWeek);
    }
}

TEST(OleDateTest, TheWayBackRoundsToTheNearestSecond)
{
    SYSTEMTIME t;
    // 36307 seconds are 10:05:07, so the additional 0.6 must round up to second 8.
    ASSERT_TRUE(VariantTimeToSystemTime(45455.0 + (36307.0 + 0.6) / 86400.0, &t));
    EXPECT_EQ(t.wSecond, 8);
    ASSERT_TRUE(VariantTimeToSystemTime(45455.0 + 86399.7 / 86400.0, &t));
    EXPECT_EQ(t.wDay, 13) << "rounding carries into the next day";
    EXPECT_EQ(t.wHour, 0);
    ASSERT_TRUE(VariantTimeToSystemTime(-1.0 - 86399.7 / 86400.0, &t));
    EXPECT_EQ(t.wDay, 28) << "and back before the epoch";
    EXPECT_EQ(t.wHour, 0);
}

TEST(OleDateTest, InvalidFieldsAndDatesFail)
{
    // Each record has one thing wrong, among them the years just outside 100 to 9999 and 29
    // February in a common year.
    const SYSTEMTIME bad[] = {Make(2024, 13, 1), Make(2024, 1, 0),      Make(10000, 1, 1),      Make(99, 12, 31),
                              Make(2023, 2, 29), Make(2024, 1, 1, 24), Make(2024, 1, 1, 0, 60), Make(2024, 1, 1, 0, 0, 60)};
    for (std::size_t i = 0; i < std::size(bad); ++i) {
        SCOPED_TRACE(i);
        DATE date = 7;
        EXPECT_FALSE(SystemTimeToVariantTime(bad[i], &date));
        // A failed conversion leaves the caller's variable as it was.
        EXPECT_EQ(date, 7);
    }
    // 2958466 and -657435 lie one day beyond either end. NaN compares false with every number, so
    // a range check has to be written in a way that rejects it.
    for (DATE date : {3000000.0, 2958466.0, -657435.0, -700000.0, std::numeric_limits<double>::quiet_NaN(),
                      std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(date);
        SYSTEMTIME t;
        EXPECT_FALSE(VariantTimeToSystemTime(date, &t));
    }
}

}  // namespace
}  // namespace qx
