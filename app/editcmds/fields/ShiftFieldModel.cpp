/*
 * Turns a shift field's code table into dialog rows and back. ReadShiftRows skips the table's
 * first entry, formats the times and sorts the rows; BuildShiftTable puts the fixed entry back and
 * parses the times. Times stay text in between, and sorting and clash tests compare them as text,
 * so they have to keep the zero-padded form of ShiftTimeText.
 */
#include "app/editcmds/fields/ShiftFieldModel.h"

#include <algorithm>
#include <charconv>

#include "app/ui/controls/ControlText.h"
#include "core/graphics/fields/CShift.h"

namespace qx::editcmds {

namespace {

constexpr int kMonday = 16019;  // to 16025 Sunday

// Parsing stops at the first non-digit, so "7:" gives 7; text without leading digits leaves 0.
int TwoDigits(std::string_view text)
{
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

std::string WeekdayName(int weekday)
{
    return qx::appui::LoadText(kMonday + std::clamp(weekday, 1, 7) - 1);
}

int WeekdayOfName(const std::string& name)
{
    for (int weekday = 1; weekday <= 7; ++weekday)
        if (WeekdayName(weekday) == name)
            return weekday;
    return 1;
}

std::string ShiftTimeText(int hour, int minute)
{
    const auto two = [](int value) {
        std::string text(2, '0');
        // The remainders keep one digit per place: 7 gives "07", 123 gives "23".
        text[0] = static_cast<char>('0' + (value / 10) % 10);
        text[1] = static_cast<char>('0' + value % 10);
        return text;
    };
    return two(hour) + ":" + two(minute);
}

void SortShiftRows(std::vector<ShiftRow>& rows, bool weekdayMode)
{
    std::stable_sort(rows.begin(), rows.end(), [weekdayMode](const ShiftRow& a, const ShiftRow& b) {
        if (weekdayMode && a.weekday != b.weekday)
            return a.weekday < b.weekday;
        // Fixed width makes text order equal time order: "09:30" sorts before "10:00".
        return a.time < b.time;
    });
}

int FindShiftClash(const std::vector<ShiftRow>& rows, const ShiftRow& row, bool weekdayMode, int except)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Lets a row being edited skip its own old entry.
        if (static_cast<int>(i) == except)
            continue;
        if (rows[i].time == row.time && (!weekdayMode || rows[i].weekday == row.weekday))
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<CShiftCode> BuildShiftTable(const std::vector<ShiftRow>& rows, bool weekdayMode)
{
    std::vector<CShiftCode> table;
    table.reserve(rows.size() + 1);
    table.emplace_back(0, 0, 0, "A");
    for (const ShiftRow& row : rows) {
        const int hour = TwoDigits(std::string_view(row.time).substr(0, 2));
        // Minutes are the last two characters, so "08:30" gives 8 and 30.
        const int minute = row.time.size() >= 2 ? TwoDigits(std::string_view(row.time).substr(row.time.size() - 2)) : 0;
        table.emplace_back(weekdayMode ? row.weekday : 0, hour, minute, row.code);
    }
    return table;
}

std::vector<ShiftRow> ReadShiftRows(const CShift& field)
{
    std::vector<ShiftRow> rows;
    const std::vector<CShiftCode>& table = field.GetShiftCodes();
    for (std::size_t i = 1; i < table.size(); ++i) {
        const CShiftCode& entry = table[i];
        // In weekday mode a stored weekday 0 is shown as 1, Monday.
        rows.push_back({field.GetWeekdayMode() ? std::clamp(entry.GetWeekday(), 1, 7) : 0,
                        ShiftTimeText(entry.GetHour(), entry.GetMinute()), entry.GetText()});
    }
    SortShiftRows(rows, field.GetWeekdayMode());
    return rows;
}

}  // namespace qx::editcmds
