#pragma once
#include <string>
#include <vector>

#include "core/graphics/fields/CShiftCode.h"

class CShift;

// The widget-free side of the shift-code dialog: its rows, their order and the field's
// table made from them.
namespace qx::editcmds {

struct ShiftRow {
    int weekday = 0;   // 1 Monday to 7 Sunday in weekday mode; 0 otherwise
    std::string time;  // "HH:MM"
    std::string code;
    friend bool operator==(const ShiftRow&, const ShiftRow&) = default;
};

// The catalogue name of a weekday (1 to 7); the weekday of a name (1 when none matches).
std::string WeekdayName(int weekday);
int WeekdayOfName(const std::string& name);
// "HH:MM" of the hour and minute.
std::string ShiftTimeText(int hour, int minute);
// By time; in weekday mode by weekday, then time.
void SortShiftRows(std::vector<ShiftRow>& rows, bool weekdayMode);
// The row with the same time (and weekday in weekday mode) other than `except`; -1 none.
int FindShiftClash(const std::vector<ShiftRow>& rows, const ShiftRow& row, bool weekdayMode, int except = -1);
// The field's table: the fixed first entry (0, 00:00, "A"), then one per row.
std::vector<CShiftCode> BuildShiftTable(const std::vector<ShiftRow>& rows, bool weekdayMode);
// The rows the table shows (its entries from the second on).
std::vector<ShiftRow> ReadShiftRows(const CShift& field);

}  // namespace qx::editcmds
