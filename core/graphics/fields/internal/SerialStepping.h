#pragma once
#include "core/graphics/fields/FieldText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The counting rules of a serial-number field, apart from the field itself.
namespace qx {

struct SerialSettings {
    SerialSettings() : SerialSettings({}, {}, 0, 1, true, '0', '9') {}
    SerialSettings(std::string_view start, std::string_view end, int length, int increment, bool leading,
                   char rangeStart, char rangeEnd)
        : length(length), increment(increment), leading(leading), rangeStart(rangeStart), rangeEnd(rangeEnd)
    {
        this->start = start;
        this->end = end;
    }

    // Always set. A template has a serial field in many text blocks, and two
    // strings took 64 bytes in each; the usual short limits take none.
    FieldText start;  // padded to the length
    FieldText end;    // as given
    int length = 0;
    int increment = 1;
    bool leading = true;  // pad with the range start character ("zero")
    char rangeStart = '0';
    char rangeEnd = '9';

    // Digit stepping (position by position) rather than value stepping.
    bool StepsDigits() const { return leading || rangeStart == '0'; }
    // Numbers padded with spaces: leading zeros are shown as spaces.
    bool BlanksZeros() const { return !leading && rangeStart == '0'; }
};

// The smaller range character and the number of characters in the range.
unsigned char CounterLow(char rangeStart, char rangeEnd);
int CounterBase(char rangeStart, char rangeEnd);

// Value of a counter text in 64 bits, saturated far below the limits so that
// an increment can be added; see TextToCounterValue.
int64_t CounterTextValue(const char* text, char rangeStart, char rangeEnd);
// The numeral of a value, or nothing when negative or longer than maxLength.
std::optional<std::string> CounterText(int64_t value, char rangeStart, char rangeEnd,
                                       std::size_t maxLength);

// A value text prepared for the slot: maxLength characters, the number right-
// aligned and padded. Nothing for an empty text or one too long for the field.
enum class FormatResult { Ok, Empty, TooLong };
FormatResult FormatCounterValue(const char* text, int maxLength, bool leading, char rangeStart,
                                std::string& out);

// Right-aligns a counter text in place and checks it against the limits.
enum class CounterCheck { Ok, Blank, OutOfRange };
CounterCheck PrepareCounterText(std::string& text, const SerialSettings& settings);

// Adds the increment position by position over the range; false on overflow.
bool StepDigits(std::string& text, int increment, char rangeStart, char rangeEnd);

// The counter after one step from `current`: the next text, or `restart` when it
// runs past the end or overflows (the field then returns to its start value).
struct CounterStep {
    std::string text;
    bool restart = false;
};
CounterStep NextCounterText(const std::string& current, const SerialSettings& settings);

}  // namespace qx
