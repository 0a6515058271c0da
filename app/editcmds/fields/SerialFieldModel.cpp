/*
 * Checks the settings of a serial counter, measures its span, and converts them to template text
 * or to a CSerial field and back. Counter values stay strings of characters between a lowest and a
 * highest one, so they can exceed an int and use ranges other than 0 to 9. ValidateSerial should
 * accept a choice before the other functions use it, since the digit arithmetic relies on
 * characters within the range. CountSteps may build or replace the caller's field through
 * BuildSerial, which keeps the field's identifier.
 */
#include "app/editcmds/fields/SerialFieldModel.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "app/editcmds/fields/FieldDialogBase.h"
#include "core/graphics/fields/CSerial.h"
#include "core/persist/Guid.h"

namespace qx::editcmds {

namespace {

// True for an empty text, so ValidateSerial rejects empty values before it gets here.
bool InRange(const std::string& text, char lowest, char highest)
{
    return std::all_of(text.begin(), text.end(), [&](char c) { return c >= lowest && c <= highest; });
}

}  // namespace

// The longer text is the greater one, and only equal lengths are compared by character: "9" is
// below "10". Leading zeros count towards the length, so "010" is above "99".
int CompareCounters(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// The first failed check decides the message and the control to focus. The empty checks come first
// because the characters at index 0 are read after them.
SerialRefusal ValidateSerial(const SerialChoice& choice)
{
    constexpr int kOutOfRange = 16057;
    if (choice.end.empty())
        return {kOutOfRange, SerialField::End};
    if (choice.start.empty())
        return {kOutOfRange, SerialField::Start};
    if (choice.lowest.empty())
        return {kOutOfRange, SerialField::Lowest};
    if (choice.highest.empty())
        return {kOutOfRange, SerialField::Highest};
    const char lowest = choice.lowest[0], highest = choice.highest[0];
    if (!InRange(choice.start, lowest, highest))
        return {kOutOfRange, SerialField::Start};
    if (!InRange(choice.end, lowest, highest))
        return {kOutOfRange, SerialField::End};
    // A rising counter may not start above its end, nor a falling one below it. Equal values pass
    // in both directions, and an increment of 0 passes with any order.
    const int order = CompareCounters(choice.start, choice.end);
    if (choice.increment > 0 && order > 0)
        return {16030, SerialField::Increment};
    if (choice.increment < 0 && order < 0)
        return {16253, SerialField::Increment};
    // Reached only with equal limits, because with lowest above highest no start character would
    // have been in range.
    if (!(lowest < highest))
        return {16030, SerialField::Lowest};
    return {};
}

// Returns the distance between start and end in counter values, without dividing by the increment,
// and at most INT_MAX.
int CountSteps(const SerialChoice& choice, std::unique_ptr<CSerial>& field)
{
    const char lowest = choice.lowest.empty() ? '0' : choice.lowest[0];
    const char highest = choice.highest.empty() ? '9' : choice.highest[0];
    if (choice.fill != 0 || choice.lowest == "0") {
        const std::int64_t base = std::abs(highest - lowest) + 1;
        // The greater value becomes a, so the subtraction cannot end negative and b is never
        // longer than a.
        const bool startIsA = CompareCounters(choice.start, choice.end) > 0;
        const std::string& a = startIsA ? choice.start : choice.end;
        const std::string& b = startIsA ? choice.end : choice.start;
        // Every digit difference is at least 0, so the sum only grows: stop at the int limit.
        std::int64_t sum = 0, power = 1;
        int borrow = 0;
        // Written subtraction from the last digit, with b padded by the lowest character. For 95
        // to 120 in base 10 the digits are 5 (borrow), 2 (borrow) and 0, so the sum is 25.
        for (std::size_t position = 0; position < a.size(); ++position) {
            const char digitA = a[a.size() - 1 - position];
            const char digitB = position < b.size() ? b[b.size() - 1 - position] : lowest;
            std::int64_t d = digitA - digitB - borrow;
            borrow = d < 0 ? 1 : 0;
            if (d < 0)
                d += base;
            if (d > 0 && power > INT_MAX)
                return INT_MAX;
            sum += d * power;
            if (sum > INT_MAX)
                return INT_MAX;
            // Held just above INT_MAX so that long texts cannot overflow 64 bits; a later nonzero
            // digit then returns INT_MAX, while leading zeros still add nothing.
            power = std::min<std::int64_t>(power * base, std::int64_t(INT_MAX) + 1);
        }
        return static_cast<int>(sum);
    }
    // The field serves only to convert text here, so it is kept while its range matches, even if
    // other settings have changed. A rebuild destroys the old object, and pointers to it become
    // invalid.
    if (!field || field->GetRangeStart() != lowest || field->GetRangeEnd() != highest)
        BuildSerial(field, choice);
    const std::int64_t difference = static_cast<std::int64_t>(field->TextToCounterValue(choice.end.c_str())) -
                                    field->TextToCounterValue(choice.start.c_str());
    return static_cast<int>(std::min<std::int64_t>(std::abs(difference), INT_MAX));
}

// For example Serial("1","100",1,1,nozero,0,9,"No",OFF). Only the first character of each limit is
// written, and an empty limit leaves its place between the commas empty.
std::string SerialStatement(const SerialChoice& choice)
{
    std::string text = "Serial(" + QuotedFieldName(choice.start) + "," + QuotedFieldName(choice.end) + ",";
    text += IntText(choice.increment) + "," + IntText(choice.repeat) + ",";
    text += choice.fill ? "zero," : "nozero,";
    text += (choice.lowest.empty() ? std::string() : choice.lowest.substr(0, 1)) + ",";
    text += (choice.highest.empty() ? std::string() : choice.highest.substr(0, 1)) + ",";
    text += QuotedFieldName(choice.name) + (choice.stop ? ",ON)" : ",OFF)");
    return text;
}

void BuildSerial(std::unique_ptr<CSerial>& field, const SerialChoice& choice)
{
    // Copied into a string before the old field is destroyed, so the rebuilt field keeps its
    // identity; a new id is made only when there is none.
    const std::string uuid = field && field->GetUuid() ? field->GetUuid() : NewGuidId();
    field.reset();
    // The longer text sets the length for both: 1 to 100 gives 3.
    const int length = static_cast<int>(std::max(choice.start.size(), choice.end.size()));
    auto serial = std::make_unique<CSerial>();
    serial->SetLength(length);
    serial->SetMaxLength(length);
    serial->SetParameters(choice.start.c_str(), choice.end.c_str(), choice.increment, choice.repeat, length,
                          choice.fill != 0, choice.lowest.empty() ? '0' : choice.lowest[0],
                          choice.highest.empty() ? '9' : choice.highest[0], choice.stop != 0);
    serial->SetName(choice.name.c_str());
    serial->SetUuid(uuid.c_str());
    serial->SetType('S');
    field = std::move(serial);
}

void ReadSerial(const CSerial& field, SerialChoice& choice)
{
    choice.fill = field.GetLeading() ? 1 : 0;
    choice.increment = field.GetIncrement();
    choice.repeat = field.GetRepeat();
    choice.name = field.GetName() ? field.GetName() : "";
    choice.stop = field.GetStopOnEnd() ? 1 : 0;
    choice.end = field.GetEndValue();
    // The default value takes precedence over the start value. Blanks and then zeros are stripped
    // from the front, so "  007" is read as "7".
    std::string start = field.GetDefault() ? field.GetDefault() : field.GetStartValue();
    start.erase(0, start.find_first_not_of(' ') == std::string::npos ? start.size() : start.find_first_not_of(' '));
    start.erase(0, start.find_first_not_of('0') == std::string::npos ? start.size() : start.find_first_not_of('0'));
    choice.start = start.empty() ? choice.lowest : start;
    choice.highest = std::string(1, field.GetRangeEnd());
    choice.lowest = std::string(1, field.GetRangeStart());
}

// The name is not compared. Starts are compared without leading blanks and zeros, so "007" equals
// "7", and one with nothing left counts as the lowest character. Ends are compared as written, so
// "0100" and "100" differ.
bool SameCounter(const SerialChoice& a, const SerialChoice& b)
{
    auto value = [](const SerialChoice& c) {
        std::string start = c.start;
        const std::size_t first = start.find_first_not_of(" 0");
        start.erase(0, first == std::string::npos ? start.size() : first);
        return start.empty() ? c.lowest : start;
    };
    return a.increment == b.increment && a.repeat == b.repeat && a.fill == b.fill && a.stop == b.stop &&
           a.end == b.end && a.lowest == b.lowest && a.highest == b.highest && value(a) == value(b);
}

}  // namespace qx::editcmds
