#pragma once
#include "core/graphics/fields/CDateOffset.h"
#include "core/graphics/fields/CShiftCode.h"
#include "core/graphics/fields/PDynamic.h"

#include <memory>
#include <vector>

// The code of the shift in force ('C'): chosen from a table of start times,
// optionally per weekday, by the clock (or a fixed time). Always a variable;
// its value is the text of the shift in force.
class CShift : public PDynamic {
public:
    // Row 0 holds before the first start time; rows 1 onward in ascending
    // (weekday, hour, minute) order.
    explicit CShift(std::vector<CShiftCode> codes);
    ~CShift() override;
    // The job copy: the base copy, the weekday mode and a copy of the table.
    CShift& operator=(const CShift& source);

    const std::vector<CShiftCode>& GetShiftCodes() const { return m_Codes; }
    // The table carries weekdays (the writers then write them).
    bool GetWeekdayMode() const { return m_bWeekdayMode; }
    void SetWeekdayMode(bool on) { m_bWeekdayMode = on; }
    // The row Update chose last; -1 before the first update.
    int GetCurrentRow() const { return m_iRow; }

    // Modes 0, 1 and 3 choose the row and render its text; mode 2 does nothing.
    bool Update(int mode) override;
    std::unique_ptr<PDynamic> Clone(bool newUuid) const override;
    // The current local time (week -1); false without a clock.
    bool GetTimeRecord(CTimeRecord& record) const override;
    void SetFixedTime(const CTimeRecord& time) override;
    bool IsVariable() const override { return true; }

private:
    std::vector<CShiftCode> m_Codes;
    bool m_bWeekdayMode = false;
    CTimeRecord m_FixedTime;
    bool m_bFixed = false;
    int m_iRow = -1;
    int m_iPositions = 0;  // UTF-16 characters of the longest text
};
