/*
 * Checks ShareColumnWidths against a table of totals, percentages, minimums and expected widths,
 * naming the row that fails.
 */
#include <gtest/gtest.h>

#include <vector>

#include "uikit/ColumnWidths.h"

namespace {

TEST(ColumnWidths, SharesByPercentagesWithoutGoingBelowAMinimum)
{
    struct Case {
        const char* what;
        int total;
        std::vector<int> percents, minimums, widths;
    };
    // Percentages that do not add up to 100 count as weights: 319 shared by 35, 25 and 20 has
    // running sums of 139.56, 239.25 and 319, rounded to 140, 239 and 319, whose differences are
    // 140, 99 and 80.
    const Case cases[] = {
        {"all fit: the percentages exactly", 400, {35, 25, 20, 20}, {10, 10, 10, 10}, {140, 100, 80, 80}},
        {"shares rounded at their running sum add up", 319, {35, 25, 20}, {0, 0, 0}, {140, 99, 80}},
        {"one short: its minimum, the rest shared", 400, {35, 25, 20, 20}, {10, 10, 10, 81}, {140, 99, 80, 81}},
        {"a second short only once the first is fixed", 300, {50, 25, 25}, {200, 0, 60}, {200, 40, 60}},
        {"the minimums exceed the total: each its minimum", 200, {35, 25, 20, 20}, {120, 66, 66, 80},
         {120, 66, 66, 80}},
        {"no width at all", 0, {50, 50}, {5, 7}, {5, 7}},
        {"a column without a share gets its minimum", 100, {100, 0}, {0, 20}, {80, 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qx::ui::ShareColumnWidths(c.total, c.percents, c.minimums), c.widths) << c.what;
}

}  // namespace
