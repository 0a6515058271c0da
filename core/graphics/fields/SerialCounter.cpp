/*
 * Orders, converts and checks the counter texts of serial numbers. Comparison works on the text
 * alone, by length and then by bytes, so it needs no numeric value and cannot overflow; both limit
 * checks rest on it. The two conversions hand over to the functions of SerialStepping.h, which
 * count in 64 bits, and deal with the narrower int here.
 */
#include "core/graphics/fields/SerialCounter.h"

#include "core/graphics/fields/internal/SerialStepping.h"

#include <climits>
#include <cstring>
#include <string_view>

namespace {

// The significant rest of a counter text: from the first character above '0'.
std::string_view SignificantPart(const char* text)
{
    if (!text)
        return {};
    // The unsigned cast keeps bytes from 0x80 up above '0' where char is signed, so they count as
    // significant.
    while (*text && static_cast<unsigned char>(*text) <= '0')
        ++text;
    return text;
}

bool IsBlank(const char* text)
{
    if (!text)
        return true;
    for (; *text; ++text)
        if (*text != ' ')
            return false;
    return true;
}

// No space between two other characters, and every other character in the range.
bool IsWellFormedLimit(const char* text, unsigned char low, unsigned char high)
{
    bool seenCharacter = false;
    bool gapAfterCharacter = false;
    for (; *text; ++text) {
        const unsigned char c = static_cast<unsigned char>(*text);
        if (c == ' ') {
            // A space opens a gap only after a character: " 12 " passes, "1 2" fails at the 2.
            gapAfterCharacter = seenCharacter;
            continue;
        }
        if (gapAfterCharacter || c < low || c > high)
            return false;
        seenCharacter = true;
    }
    return true;
}

}  // namespace

int CompareCounterText(const char* a, const char* b)
{
    const std::string_view restA = SignificantPart(a);
    const std::string_view restB = SignificantPart(b);
    // "0100" against "99" leaves 3 and 2 characters, so the first is greater; "007" and "7" both
    // leave "7" and are equal.
    if (restA.size() != restB.size())
        return restA.size() < restB.size() ? -1 : 1;
    // string_view compares as unsigned char, like memcmp.
    const int order = restA.compare(restB);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int TextToCounterValue(const char* text, char rangeStart, char rangeEnd)
{
    const int64_t value = qx::CounterTextValue(text, rangeStart, rangeEnd);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

std::string CounterValueToText(int value, char rangeStart, char rangeEnd)
{
    return qx::CounterText(value, rangeStart, rangeEnd, kMaxCounterText).value_or(std::string());
}

bool ValidateSerialLimits(const char* start, const char* end, int increment, char rangeStart,
                          char rangeEnd)
{
    if (IsBlank(start) || IsBlank(end))
        return false;
    const int order = CompareCounterText(start, end);
    // An increment of 0 is treated like counting down, so the start may not be below the end.
    if ((increment >= 1 && order > 0) || (increment < 1 && order < 0))
        return false;
    const unsigned char low = static_cast<unsigned char>(rangeStart);
    const unsigned char high = static_cast<unsigned char>(rangeEnd);
    if (high < low)
        return false;
    return IsWellFormedLimit(start, low, high) && IsWellFormedLimit(end, low, high);
}

bool IsStartBeyondEnd(const char* start, const char* end, int increment)
{
    if (!start || !end)
        return false;
    const int order = CompareCounterText(start, end);
    return increment < 1 ? order < 0 : order > 0;
}
