/*
 * Tests a time stamp that converts to and from struct tm and a fixed text form, and a counter that
 * can be copied. The stamp keeps calendar values as people write them, with the full year and
 * months from 1, so each conversion to or from struct tm has to shift them.
 */
#include "core/model/CInternalTime.h"
#include "core/model/CJobCounter.h"

#include <gtest/gtest.h>

#include <string>

TEST(CInternalTime, FromAndToStructTm)
{
    struct tm stamp {};
    // struct tm counts years from 1900 and months from 0: 124 and 5 stand for 2024 and June.
    stamp.tm_year = 124;
    stamp.tm_mon = 5;
    stamp.tm_mday = 12;
    stamp.tm_hour = 10;
    stamp.tm_min = 5;
    stamp.tm_sec = 7;
    stamp.tm_isdst = 1;
    stamp.tm_wday = 3;
    CInternalTime time(stamp);
    EXPECT_EQ(time.GetYear(), 2024);
    EXPECT_EQ(time.GetMonth(), 6);
    EXPECT_EQ(time.GetDay(), 12);
    EXPECT_EQ(time.GetHour(), 10);
    EXPECT_EQ(time.GetMinute(), 5);
    EXPECT_EQ(time.GetSecond(), 7);

    struct tm back = time.GetTime();
    EXPECT_EQ(back.tm_year, 124);
    EXPECT_EQ(back.tm_mon, 5);
    EXPECT_EQ(back.tm_mday, 12);
    EXPECT_EQ(back.tm_hour, 10);
    EXPECT_EQ(back.tm_min, 5);
    EXPECT_EQ(back.tm_sec, 7);
    // Daylight saving and weekday are not carried over from the source stamp. -1 leaves it to
    // mktime to work out whether daylight saving applies.
    EXPECT_EQ(back.tm_isdst, -1);
    EXPECT_EQ(back.tm_wday, 0);
}

TEST(CInternalTime, TextForm)
{
    struct Row {
        int year, month, day, hour, minute, second;
        const char* text;
    } rows[] = {
        {2024, 6, 12, 10, 5, 7, "24y06m12d10h05m07s"},
        {2000, 1, 1, 0, 0, 0, "00y01m01d00h00m00s"},
        {1999, 12, 31, 23, 59, 59, "99y12m31d23h59m59s"},
        {2024, 6, 12, 10, 5, 120, "24y06m12d10h05m120s"},  // not normalised
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        CInternalTime time;
        time.Set(row.year, row.month, row.day, row.hour, row.minute, row.second);
        EXPECT_EQ(time.Format(), row.text);
        std::string attr;
        EXPECT_TRUE(time.GetAttribute("Time", attr));
        EXPECT_EQ(attr, row.text);
    }

    CInternalTime time;
    EXPECT_TRUE(time.SetAttribute("Time", "24y06m12d10h05m07s"));
    EXPECT_EQ(time.GetYear(), 2024);
    EXPECT_EQ(time.GetSecond(), 7);
    // Each bad text breaks the form in one way: no closing letter, a one-digit year, an extra
    // character, nothing, or other separators. Parse must leave the time set above untouched.
    for (const char* bad : {"24y06m12d10h05m07", "2y06m12d10h05m07s", "24y06m12d10h05m07sx", "", "24-06-12"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(time.Parse(bad));
    }
    EXPECT_EQ(time.Format(), "24y06m12d10h05m07s");
}

TEST(CJobCounter, CountsAndCopies)
{
    CJobCounter counter;
    EXPECT_EQ(counter.GetValue(), 0.0);
    counter.Increment();
    counter.Increment();
    counter.Increment();
    EXPECT_EQ(counter.GetValue(), 3.0);
    CJobCounter copy;
    copy = counter;
    EXPECT_EQ(copy.GetValue(), 3.0);
    CJobCounter constructed(counter);
    // Counting on in the copy must not move the original, which stays at 3.
    constructed.Increment();
    EXPECT_EQ(constructed.GetValue(), 4.0);
    EXPECT_EQ(counter.GetValue(), 3.0);
}
