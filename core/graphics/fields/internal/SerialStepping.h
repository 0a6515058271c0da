#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The counting rules of a serial-number field, apart from the field itself.
namespace qx {

struct SerialSettings {
    std::string start;  // padded to the length
    std::string end;    // as given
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
