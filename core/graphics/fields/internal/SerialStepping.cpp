/*
 * Prepares counter texts for a field and moves them on by one increment. NextCounterText chooses
 * between two ways of counting: StepDigits adds in place and carries from right to left, while the
 * other way turns the text into a 64-bit value with CounterTextValue, adds, and writes it back
 * with CounterText. Either way the outcome is then compared with the end text. No state is kept
 * between calls; the current text and the settings carry everything.
 */
#include "core/graphics/fields/internal/SerialStepping.h"

#include "core/graphics/fields/SerialCounter.h"

#include <algorithm>
#include <cstring>

namespace {

// Far below the 64-bit limit, so that a value times a base or plus an int stays in range.
constexpr int64_t kValueCap = 1000000000000000LL;

// Rounds down rather than toward zero: -1 by 10 gives -1, and FloorMod gives 9, which StepDigits
// needs to borrow when counting down.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// The text fitted to `length` characters: right-aligned with spaces, or its last characters.
std::string FitToLength(const std::string& text, int length)
{
    const std::size_t n = static_cast<std::size_t>(std::max(length, 0));
    if (text.size() >= n)
        return text.substr(text.size() - n);
    return std::string(n - text.size(), ' ') + text;
}

}  // namespace

unsigned char qx::CounterLow(char rangeStart, char rangeEnd)
{
    return std::min(static_cast<unsigned char>(rangeStart), static_cast<unsigned char>(rangeEnd));
}

int qx::CounterBase(char rangeStart, char rangeEnd)
{
    const int a = static_cast<unsigned char>(rangeStart);
    const int b = static_cast<unsigned char>(rangeEnd);
    return (a > b ? a - b : b - a) + 1;
}

int64_t qx::CounterTextValue(const char* text, char rangeStart, char rangeEnd)
{
    if (!text)
        return -1;
    while (*text == ' ')
        ++text;
    const int64_t base = CounterBase(rangeStart, rangeEnd);
    const int low = CounterLow(rangeStart, rangeEnd);
    int64_t value = 0;
    for (; *text; ++text) {
        // Digits count from 1, so that "A" and "AA" differ: over 'A' to 'Z', "AA" is 1 * 26 + 1 =
        // 27, and less 1 that gives 26. An empty text gives -1.
        value = value * base + (static_cast<unsigned char>(*text) - low + 1);
        // Clamped at each character, so a long text cannot overflow before the loop ends.
        value = std::clamp(value, -kValueCap, kValueCap);
    }
    return value - 1;
}

std::optional<std::string> qx::CounterText(int64_t value, char rangeStart, char rangeEnd,
                                           std::size_t maxLength)
{
    if (value < 0)
        return std::nullopt;
    const int64_t base = CounterBase(rangeStart, rangeEnd);
    const int low = CounterLow(rangeStart, rangeEnd);
    std::string digits;
    // Taking 1 from n first undoes the digits that count from 1: value 26 starts with n = 27 and
    // gives 'A', then n = 1 gives 'A' again, and n = 0 ends the loop.
    for (int64_t n = value + 1; n > 0; n = (n - 1) / base) {
        if (digits.size() >= maxLength)
            return std::nullopt;
        digits.push_back(static_cast<char>(low + (n - 1) % base));
    }
    std::reverse(digits.begin(), digits.end());
    return digits;
}

qx::FormatResult qx::FormatCounterValue(const char* text, int maxLength, bool leading,
                                        char rangeStart, std::string& out)
{
    if (!text || !*text)
        return FormatResult::Empty;
    const std::size_t size = static_cast<std::size_t>(std::max(maxLength, 0));
    const char fill = (leading && rangeStart == '0') ? rangeStart : ' ';
    const char* rest = text;
    const char* last = text + std::strlen(text) - 1;
    if (leading) {
        while (*rest == ' ')
            ++rest;
    } else if (rangeStart == '0') {
        // Stops at the last character, so "000" still leaves one zero.
        while (rest < last && *rest == '0')
            ++rest;
    }
    const std::size_t restLength = std::strlen(rest);
    if (restLength > size)
        return FormatResult::TooLong;
    out.assign(size - restLength, fill);
    out.append(rest, restLength);
    return FormatResult::Ok;
}

qx::CounterCheck qx::PrepareCounterText(std::string& text, const SerialSettings& s)
{
    const std::size_t lastCharacter = text.find_last_not_of(' ');
    if (lastCharacter == std::string::npos)
        return CounterCheck::Blank;
    // Right-align: the trailing positions come to the front.
    const std::size_t trailing = text.size() - 1 - lastCharacter;
    // With leading set and a range from '0', "12  " becomes "0012".
    text = std::string(trailing, s.leading ? s.rangeStart : ' ') + text.substr(0, lastCharacter + 1);

    std::string compared = text;
    // An inner blank also turns into a zero, so "1 2" is checked and handed back as "102". The
    // last character is never blank here.
    if (s.BlanksZeros())
        for (std::size_t i = 0; i + 1 < compared.size(); ++i)
            if (compared[i] == ' ')
                compared[i] = '0';
    const char* start = s.start.c_str();
    const char* end = s.end.c_str();
    const char* value = compared.c_str();
    const bool inRange = s.increment > 0
                             ? CompareCounterText(start, value) <= 0 && CompareCounterText(value, end) <= 0
                             : CompareCounterText(end, value) <= 0 && CompareCounterText(value, start) <= 0;
    if (!inRange)
        return CounterCheck::OutOfRange;
    // Only zeros in front go back to spaces, and the last character stays: "0007" becomes "   7",
    // and "0000" keeps one zero.
    if (s.BlanksZeros())
        for (std::size_t i = 0; i + 1 < compared.size() && compared[i] == '0'; ++i)
            compared[i] = ' ';
    text = compared;
    return CounterCheck::Ok;
}

bool qx::StepDigits(std::string& text, int increment, char rangeStart, char rangeEnd)
{
    // The ordered range: a reversed one (end below start) runs through the same characters.
    const int64_t base = CounterBase(rangeStart, rangeEnd);
    const int low = CounterLow(rangeStart, rangeEnd);
    // The increment enters as the carry into the last position: over '0' to '9', "199" plus 1
    // gives 0 carry 1, 0 carry 1, then 2, so "200".
    int64_t carry = increment;
    for (std::size_t i = text.size(); i-- > 0;) {
        int64_t d = carry;
        // A space counts as the lowest digit. Once the carry is used up, the positions further
        // left stay untouched, spaces included.
        if (text[i] != ' ')
            d += static_cast<unsigned char>(text[i]) - low;
        text[i] = static_cast<char>(low + FloorMod(d, base));
        carry = FloorDiv(d, base);
        if (carry == 0)
            break;
    }
    return carry == 0;
}

qx::CounterStep qx::NextCounterText(const std::string& current, const SerialSettings& s)
{
    std::string work = FitToLength(current, s.length);
    if (s.rangeStart == '0')
        std::replace(work.begin(), work.end(), ' ', '0');

    bool overflow = false;
    if (s.StepsDigits()) {
        overflow = !StepDigits(work, s.increment, s.rangeStart, s.rangeEnd);
    } else {
        const int64_t v = CounterTextValue(current.c_str(), s.rangeStart, s.rangeEnd) + s.increment;
        const int64_t first = CounterTextValue(s.start.c_str(), s.rangeStart, s.rangeEnd);
        const int64_t last = CounterTextValue(s.end.c_str(), s.rangeStart, s.rangeEnd);
        const bool outside = s.increment > 0 ? (v < first || v > last) : (v > first || v < last);
        if (outside && s.increment != 0) {
            overflow = true;
        } else if (auto text = CounterText(v, s.rangeStart, s.rangeEnd,
                                           static_cast<std::size_t>(std::max(s.length, 0)))) {
            work = FitToLength(*text, s.length);
        } else {
            overflow = true;
        }
    }

    const int order = CompareCounterText(work.c_str(), s.end.c_str());
    const bool beyondEnd = s.increment > 0 ? order > 0 : order < 0;
    CounterStep step;
    // Both tests are needed: at length 3 with digits, "999" plus 1 wraps to "000", which does not
    // compare beyond the end, and only the leftover carry shows the overflow.
    step.restart = beyondEnd || overflow;
    if (!step.restart)
        step.text = std::move(work);
    return step;
}
