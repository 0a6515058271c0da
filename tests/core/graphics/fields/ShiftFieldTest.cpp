/*
 * Checks how a shift text is chosen from a table of start times and how the CShift field shows it.
 * SelectShiftRow is tested first on its own, with hour, minute and weekday passed in. The field
 * tests then give CShift a table, set a fixed time or a fixed clock, and call Update, which picks
 * the row and passes its text on to the glyph records and the drawing path. The last test checks
 * that clones and assigned copies work without their source.
 */
#include "core/graphics/fields/CShift.h"
#include "core/graphics/fields/CShiftCode.h"
#include "core/persist/Clock.h"
#include "tests/core/graphics/fields/DynamicTestKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

TEST(ShiftCodeTest, RowInForceWithoutWeekdays)
{
    // Rows hold weekday, hour, minute and text, sorted by time. The row in force is the last one
    // already begun: 13:59 is still "A", 14:00 is "B". Weekday 0 in a row means any day, hence the
    // loop over seven days.
    const std::vector<CShiftCode> table = {
        {0, 0, 0, "early"}, {0, 6, 0, "A"}, {0, 14, 0, "B"}, {0, 22, 0, "C"}};
    struct Case {
        int hour, minute;
        const char* shown;
    };
    const Case cases[] = {{0, 0, "early"}, {5, 59, "early"}, {6, 0, "A"},  {13, 59, "A"},
                          {14, 0, "B"},    {21, 59, "B"},    {22, 0, "C"}, {23, 0, "C"}};
    for (int weekday = 0; weekday < 7; ++weekday)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute << " weekday " << weekday);
            const int row = qx::SelectShiftRow(table, c.hour, c.minute, weekday);
            // Must stop the test on -1, since the cast below would turn it into a huge index.
            ASSERT_GE(row, 0);
            EXPECT_EQ(table[static_cast<std::size_t>(row)].GetText(), c.shown);
        }
}

TEST(ShiftCodeTest, WeekdayRowsAndSundayAsSeven)
{
    // Saturday (6) has its own morning shift; Sunday (7) a late one.
    const std::vector<CShiftCode> table = {
        {0, 0, 0, "night"}, {0, 6, 0, "day"}, {6, 6, 0, "sat"}, {7, 20, 0, "sun"}};
    struct Case {
        int weekday, hour, minute;
        const char* shown;
    };
    // A row with a weekday also stays in force on later days of the week: on Sunday, counted as 7,
    // "sat" still holds at 19:59, until "sun" begins at 20:00. On Monday the count starts again,
    // so "day" applies.
    const Case cases[] = {
        {5, 5, 0, "night"}, {5, 6, 0, "day"},  {5, 23, 59, "day"}, // Friday: the Saturday row never
        {6, 5, 0, "night"}, {6, 6, 0, "sat"},  {6, 23, 0, "sat"},
        {0, 5, 0, "night"}, {0, 19, 59, "sat"}, {0, 20, 0, "sun"},  // Sunday counts as 7
        {1, 5, 0, "night"}, {1, 7, 0, "day"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "weekday " << c.weekday << " " << c.hour << ":" << c.minute);
        const int row = qx::SelectShiftRow(table, c.hour, c.minute, c.weekday);
        ASSERT_GE(row, 0);
        EXPECT_EQ(table[static_cast<std::size_t>(row)].GetText(), c.shown);
    }
    // Runs through the whole of Friday to show that the Saturday row, index 2, is not picked at
    // any hour.
    for (int hour = 0; hour < 24; ++hour)
        EXPECT_NE(qx::SelectShiftRow(table, hour, 30, 5), 2) << hour;
}

TEST(ShiftCodeTest, EmptyAndSingleRowTables)
{
    // An empty table gives -1, so the result needs a check before it is used as an index.
    EXPECT_EQ(qx::SelectShiftRow({}, 12, 0, 1), -1);
    EXPECT_EQ(qx::SelectShiftRow({{0, 0, 0, "only"}}, 12, 0, 1), 0);
}

std::vector<CShiftCode> FourShifts()
{
    return {{0, 0, 0, "early"}, {0, 6, 0, "A"}, {0, 14, 0, "B"}, {0, 22, 0, "C"}};
}

TEST(ShiftFieldTest, ShowsTheShiftOfTheFixedTimeOrTheClock)
{
    CShift shift(FourShifts());
    EXPECT_EQ(shift.GetType(), 'C');
    EXPECT_TRUE(shift.IsVariable());
    // The maximum length comes from the longest text, "early".
    EXPECT_EQ(shift.GetMaxLength(), 5);
    struct Case {
        int hour, minute;
        const char* shown;
    };
    for (const Case& c : {Case{5, 59, "early"}, Case{6, 0, "A"}, Case{13, 59, "A"}, Case{23, 0, "C"}}) {
        SCOPED_TRACE(c.shown);
        shift.SetFixedTime({c.hour, c.minute, 0, 2026, 4, 10, 15, 5, 99});
        EXPECT_TRUE(shift.Update(1));
        EXPECT_STREQ(shift.GetValue(), c.shown);
    }

    // The time zone has to be set before mktime, which reads the fields below as local time.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    struct tm t {};
    // Years count from 1900 and months from 0, so this is 10 April 2026, a Friday. The -1 in
    // tm_isdst leaves it to mktime to find out whether summer time applies.
    t.tm_year = 126;
    t.tm_mon = 3;
    t.tm_mday = 10;
    t.tm_hour = 14;
    t.tm_min = 30;
    t.tm_isdst = -1;
    qx::ScopedFixedClock clock(static_cast<int64_t>(mktime(&t)));
    // No fixed time is set on this field, so it takes 14:30 from the clock and picks "B", row 2.
    CShift live(FourShifts());
    live.Update(0);
    EXPECT_STREQ(live.GetValue(), "B");
    CTimeRecord now;
    ASSERT_TRUE(live.GetTimeRecord(now));
    EXPECT_EQ(now.hour, 14);
    EXPECT_EQ(now.weekday, 5);
    EXPECT_EQ(now.week, -1);
    live.Update(2);  // after a marking nothing is chosen
    EXPECT_EQ(live.GetCurrentRow(), 2);
}

TEST(ShiftFieldTest, RecordsFollowTheRowAndThePathIsTold)
{
    qx::test::CGlyphFont font;
    qx::test::CRecords records(2);
    qx::test::CNotedPath path;
    CShift shift({{0, 0, 0, "ab"}, {0, 12, 0, "b"}});
    shift.SetPlacement(records.List(), font.Get(), 0.0f, 0.0f);
    shift.SetDrawingPath(&path);
    shift.SetFixedTime({8, 0, 0, 2026, 4, 10, 15, 5, 99});
    shift.Update(0);
    EXPECT_EQ(records[0].GetItem(), font.Glyph('a'));
    EXPECT_EQ(records[1].GetItem(), font.Glyph('b'));
    shift.SetFixedTime({12, 0, 0, 2026, 4, 10, 15, 5, 99});
    shift.Update(1);
    EXPECT_EQ(records[0].GetItem(), font.Glyph('b'));
    // The shorter text "b" leaves the second position without a glyph; a leftover from "ab" would
    // otherwise still be drawn.
    EXPECT_EQ(records[1].GetItem(), nullptr);
    // Back to the longer text: every position gets its glyph again.
    shift.SetFixedTime({7, 0, 0, 2026, 4, 11, 15, 6, 100});
    shift.Update(3);
    EXPECT_EQ(records[0].GetItem(), font.Glyph('a'));
    EXPECT_EQ(records[1].GetItem(), font.Glyph('b'));
    EXPECT_STREQ(shift.GetValue(), "ab");
    // Counts the calls made for this field: three updates, with arguments 0, 1 and 3, must give
    // three calls, even though the text differs in length.
    int told = 0;
    for (const auto& call : path.m_Calls)
        told += call.field == &shift;
    EXPECT_EQ(told, 3);
    shift.SetDrawingPath(nullptr);
}

TEST(ShiftFieldTest, ClonesAndJobCopiesHaveTheirOwnTable)
{
    for (bool sourceFirst : {true, false}) {
        SCOPED_TRACE(sourceFirst ? "source destroyed first" : "copies destroyed first");
        auto source = std::make_unique<CShift>(FourShifts());
        source->SetWeekdayMode(true);
        source->SetFixedTime({15, 0, 0, 2026, 4, 10, 15, 5, 99});
        source->Update(1);
        auto clone = source->Clone(true);
        // Starts with an empty table, so whatever the job shows later has come from the
        // assignment.
        auto job = std::make_unique<CShift>(std::vector<CShiftCode>{});
        *job = *source;
        EXPECT_STREQ(clone->GetValue(), "B");
        EXPECT_EQ(job->GetShiftCodes(), FourShifts());
        EXPECT_TRUE(static_cast<CShift*>(clone.get())->GetWeekdayMode());
        if (sourceFirst)
            source.reset();
        // Job and clone get different times, 23:00 and 1:00, and must each pick their own row, in
        // one of the two rounds after the source is gone.
        job->SetFixedTime({23, 0, 0, 2026, 4, 10, 15, 5, 99});
        job->Update(1);
        EXPECT_STREQ(job->GetValue(), "C");
        clone->SetFixedTime({1, 0, 0, 2026, 4, 10, 15, 5, 99});
        clone->Update(1);
        EXPECT_STREQ(clone->GetValue(), "early");
    }
}

}  // namespace
