#pragma once
#include <string>

// Counter texts of serial-number fields. A counter position runs through a
// contiguous range of 8-bit codes; a reversed range (end below start) means the
// same characters.

// Orders two counter texts: what comes before the first character above '0'
// (spaces, zeros) does not count, a longer rest is greater, rests of equal length
// compare byte by byte. Negative, 0 or positive; null counts as empty.
int CompareCounterText(const char* a, const char* b);

// Leading spaces skipped, the rest read as a bijective numeral over the range
// (with 'A'-'Z': "A" 0, "Z" 25, "AA" 26). Saturates at the int limits.
int TextToCounterValue(const char* text, char rangeStart, char rangeEnd);

// The inverse of TextToCounterValue; empty for a negative value or a numeral
// longer than kMaxCounterText characters.
constexpr int kMaxCounterText = 256;
std::string CounterValueToText(int value, char rangeStart, char rangeEnd);

// Whether the limits make a counter the template writers may write: both texts
// present and not blank, no space inside a text, every other character within
// the range, the range not reversed, and the start not beyond the end in the
// counting direction.
bool ValidateSerialLimits(const char* start, const char* end, int increment, char rangeStart,
                          char rangeEnd);

// True when both texts are present and the start lies beyond the end in the
// counting direction (increment below 1 counts down).
bool IsStartBeyondEnd(const char* start, const char* end, int increment);
