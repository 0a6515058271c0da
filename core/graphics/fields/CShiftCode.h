#pragma once
#include <string>
#include <vector>

// One row of a shift table: the code shown from a start time on, on every day
// (weekday 0) or on one weekday (1 Monday to 7 Sunday).
class CShiftCode {
public:
    CShiftCode(int weekday, int hour, int minute, std::string text)
        : m_iHour(hour), m_iMinute(minute), m_Text(std::move(text)), m_iWeekday(weekday)
    {
    }

    int GetHour() const { return m_iHour; }
    int GetMinute() const { return m_iMinute; }
    const std::string& GetText() const { return m_Text; }
    int GetWeekday() const { return m_iWeekday; }

    friend bool operator==(const CShiftCode&, const CShiftCode&) = default;

private:
    int m_iHour;
    int m_iMinute;
    std::string m_Text;
    int m_iWeekday;
};

namespace qx {

// The row in force at hour:minute on `weekday` (0 Sunday to 6 Saturday, as in a
// time record). Row 0 holds until the first start time; rows 1 onward are in
// ascending (weekday, hour, minute) order. -1 for an empty table.
int SelectShiftRow(const std::vector<CShiftCode>& rows, int hour, int minute, int weekday);

}  // namespace qx
