#pragma once
#include <string>

class CShift;

namespace qx::components {

// The local time a shift is chosen by: weekday 1 Monday .. 7 Sunday.
struct ShiftClock {
    int weekday = 1;
    int hour = 0;
    int minute = 0;
};

// The code of the shift that is current at the clock. The walk starts at the second
// shift: one of another weekday (not 0, every day) stops it when today comes before its
// day; one of today or every day stops it when the time lies before its start. The
// shift before the one that stopped the walk is current, the last one when none did.
// An empty list gives an empty text.
std::u16string CurrentShiftText(const CShift& shift, const ShiftClock& clock);
// The same by the PC's local clock.
std::u16string CurrentShiftText(const CShift& shift);

}  // namespace qx::components
