/*
 * Walks the shift list in its stored order, so the result is right only for a list sorted by
 * weekday and start.
 */
#include "app/components/CurrentShift.h"

#include <ctime>

#include "core/graphics/fields/CShift.h"
#include "platform/sys/Utf16.h"

namespace qx::components {

std::u16string CurrentShiftText(const CShift& shift, const ShiftClock& clock)
{
    const std::vector<CShiftCode>& codes = shift.GetShiftCodes();
    if (codes.empty())
        return {};
    std::size_t current = codes.size() - 1;
    // With daily starts at 6:00, 14:00 and 22:00, 15:30 stops at the third and gives the second;
    // 5:00 stops at the second and gives the first. Beginning at 1 keeps i - 1 in range.
    for (std::size_t i = 1; i < codes.size(); ++i) {
        const CShiftCode& code = codes[i];
        bool stops = false;
        if (code.GetWeekday() != clock.weekday && code.GetWeekday() != 0)
            stops = clock.weekday < code.GetWeekday();
        else
            stops = clock.hour < code.GetHour() || (clock.hour == code.GetHour() && clock.minute < code.GetMinute());
        if (stops) {
            current = i - 1;
            break;
        }
    }
    return qx::platform::Utf8ToUtf16(codes[current].GetText());
}

std::u16string CurrentShiftText(const CShift& shift)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts Sunday as 0, the shift clock as 7.
    const ShiftClock clock{local.tm_wday == 0 ? 7 : local.tm_wday, local.tm_hour, local.tm_min};
    return CurrentShiftText(shift, clock);
}

}  // namespace qx::components
