#pragma once
#include <cstdint>

#include "platform/automation/AutomationTypes.h"

namespace qx {

// A calendar date and time of day, field by field.
struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0;  // 0 = Sunday; written by VariantTimeToSystemTime, ignored when read
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;  // ignored when read, 0 when written
};

// DATE counts days from 1899-12-30 00:00 with the time of day as fraction; before
// that day the whole days count back and the fraction still counts forward
// (-1.25 is 1899-12-29 06:00). Both return false for a year outside 100..9999 or a
// field outside its range; the conversion back rounds to the nearest second.
bool SystemTimeToVariantTime(const SYSTEMTIME& time, DATE* date);
bool VariantTimeToSystemTime(DATE date, SYSTEMTIME* time);

}  // namespace qx
