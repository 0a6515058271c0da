/*
 * Finds the shift row in force by looking for the first row still to come.
 */
#include "core/graphics/fields/CShiftCode.h"

int qx::SelectShiftRow(const std::vector<CShiftCode>& rows, int hour, int minute, int weekday)
{
    if (rows.empty())
        return -1;
    const int today = weekday == 0 ? 7 : weekday;  // weekdays of the table: Monday 1 .. Sunday 7
    const int now = hour * 60 + minute;
    std::size_t i = 1;
    for (; i < rows.size(); ++i) {
        const CShiftCode& row = rows[i];
        const int w = row.GetWeekday();
        if (w == today || w == 0) {
            if (now < row.GetHour() * 60 + row.GetMinute())
                break;
        } else if (today < w) {
            break;
        }
    }
    // With daily starts at 06:00 and 14:00, 13:30 is 810, below 840: i stops at 2 and row 1 holds.
    return static_cast<int>(i) - 1;
}
