/*
 * Checks which row of a shift table qx::SelectShiftRow finds in force at an hour, minute and
 * weekday. Two tests walk lists of moments and compare the text of the chosen row; the last looks
 * at the returned row number for tables with no row and with one.
 */
#include "core/graphics/CShiftCode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ShiftCodeTest, RowInForceWithoutWeekdays)
{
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
            // The cast below would turn -1, the result for no row, into an index far past the
            // table, so the test has to stop here.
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
    // A row's weekday acts as a lower bound: Sunday 19:59 counts as day 7, past the Saturday row's
    // day 6 and 6:00 but short of 20:00, so "sat" still holds.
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
    for (int hour = 0; hour < 24; ++hour)
        EXPECT_NE(qx::SelectShiftRow(table, hour, 30, 5), 2) << hour;
}

TEST(ShiftCodeTest, EmptyAndSingleRowTables)
{
    EXPECT_EQ(qx::SelectShiftRow({}, 12, 0, 1), -1);
    EXPECT_EQ(qx::SelectShiftRow({{0, 0, 0, "only"}}, 12, 0, 1), 0);
}

}  // namespace
