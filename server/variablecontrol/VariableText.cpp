/*
 * Converts a variable's value between the texts in which it is entered, stored, shown and
 * reported. The two offset parsers share ReadCountAndUnit, put the count into one field of a
 * CDateOffset and return its stored form or an error text; StoredHours and Render read that form
 * back. The readers of counted text check each length against what is left before cutting. No
 * state is kept between calls: a single value fails as an empty optional, while ReadList adds its
 * problems to the caller's vector.
 */
#include "server/variablecontrol/VariableText.h"

#include <charconv>

#include "core/graphics/fields/CDateOffset.h"
#include "core/persist/AsciiChars.h"
#include "core/persist/NumberText.h"
#include "server/controller/ProtocolText.h"
#include "server/lists/CPropertyMapList.h"

namespace qx::vartext {
namespace {

void SkipBlanks(std::string_view& rest)
{
    while (!rest.empty() && qx::IsSpace(rest.front()))
        rest.remove_prefix(1);
}

enum class Count { Missing, OutOfRange, Read };

// A number, then a word, each after optional blanks. The number must fit the
// offset range -999 to 9999.
Count ReadCountAndUnit(std::string_view text, int& count, std::string_view& unit)
{
    SkipBlanks(text);
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars accepts a minus sign but no plus sign, so a leading '+' is stepped over by hand.
    if (first != last && *first == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, last, count);
    // A number too big for int still counts as read here, so a missing unit is reported first:
    // "99999999999" alone gives Missing, "99999999999 days" gives OutOfRange.
    if (end == first || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return Count::Missing;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    SkipBlanks(text);
    std::size_t length = 0;
    // The unit ends at the next blank and the rest is ignored, so "3 days ago" gives "days".
    // "3days" reads the same, as no blank is required.
    while (length < text.size() && !qx::IsSpace(text[length]))
        ++length;
    if (length == 0)
        return Count::Missing;
    unit = text.substr(0, length);
    if (ec == std::errc::result_out_of_range || count < -999 || count > 9999)
        return Count::OutOfRange;
    return Count::Read;
}

Parsed Failure(std::string_view text) { return Parsed{{}, std::string(text)}; }

// The failure of a count that could not be read.
Parsed CountFailure(Count read) { return Failure(read == Count::Missing ? kInvalidFormat : kOutOfRange); }

using qx::protocol::NextField;

std::optional<std::size_t> Length(std::string_view field)
{
    const auto value = qx::protocol::CountField(field);
    return value ? std::optional<std::size_t>(static_cast<std::size_t>(*value)) : std::nullopt;
}

// A length field, then that many characters.
std::optional<std::string_view> CountedText(std::string_view& rest)
{
    const auto field = NextField(rest);
    const auto length = field ? Length(*field) : std::nullopt;
    if (!length || *length > rest.size())
        return std::nullopt;
    std::string_view text = rest.substr(0, *length);
    rest.remove_prefix(*length);
    return text;
}

std::string Units(int value, std::string_view unit) { return qx::FormatInt(value) + ' ' + std::string(unit); }

}  // namespace

Parsed ParseDateOffset(std::string_view text, int hours)
{
    int count = 0;
    std::string_view unit;
    if (const Count read = ReadCountAndUnit(text, count, unit); read != Count::Read)
        return CountFailure(read);
    CDateOffset offset;
    // The hours go along with whichever of days, months or years is counted. Render leaves them
    // out for a date; StoredHours gets them back.
    offset.hours = hours;
    if (EqualsNoCase(unit, "days"))
        offset.days = count;
    else if (EqualsNoCase(unit, "months"))
        offset.months = count;
    else if (EqualsNoCase(unit, "years"))
        offset.years = count;
    else
        return Failure(kDateUnitExpected);
    return Parsed{qx::FormatDateOffset(offset), {}};
}

Parsed ParseTimeOffset(std::string_view text)
{
    int count = 0;
    std::string_view unit;
    if (const Count read = ReadCountAndUnit(text, count, unit); read != Count::Read)
        return CountFailure(read);
    CDateOffset offset;
    if (EqualsNoCase(unit, "sec"))
        offset.seconds = count;
    else if (EqualsNoCase(unit, "min"))
        offset.minutes = count;
    else if (EqualsNoCase(unit, "hours"))
        offset.hours = count;
    else
        return Failure(kTimeUnitExpected);
    return Parsed{qx::FormatDateOffset(offset), {}};
}

std::optional<int> StoredHours(std::string_view stored)
{
    CDateOffset offset;
    const std::string text(stored);
    // The leading :: picks the global parser; without it the name would find this namespace's
    // ParseDateOffset, which converts the other way. The copy is needed because a string_view need
    // not end in a zero byte.
    if (!::ParseDateOffset(offset, text.c_str()))
        return std::nullopt;
    return offset.hours;
}

std::string_view TypeWord(char letter)
{
    switch (letter) {
    case 'D': return "DateOffset";
    case 'T': return "TimeOffset";
    case 'P': return "Prompt";
    case 'S': return "Serial";
    case 'L': return "Logo";
    case 'C': return "ShiftCode";
    default: return "unknown";
    }
}

bool IsSettableType(std::string_view word)
{
    // "ShiftCode" and "unknown", which TypeWord can return, are not accepted here.
    for (std::string_view known : {"Logo", "Serial", "Prompt", "DateOffset", "TimeOffset"})
        if (EqualsNoCase(word, known))
            return true;
    return false;
}

std::optional<std::string> Render(char letter, std::string_view value, std::string_view name)
{
    const std::string named = name.empty() ? std::string() : std::string(name) + ':';
    if (letter == 'P' || letter == 'S' || letter == 'L')
        return std::string(TypeWord(letter)) + ':' + named + std::string(value);
    if (letter != 'D' && letter != 'T')
        return std::nullopt;
    CDateOffset offset;
    const std::string text(value);
    if (!::ParseDateOffset(offset, text.c_str()))
        return std::nullopt;
    std::string shown;
    if (letter == 'D') {
        // The first non-zero field wins in the order days, months, years; later ones are not
        // shown. Multiples of seven become weeks: 14 gives "2 weeks", 10 stays "10 days".
        if (offset.days != 0)
            shown = offset.days % 7 == 0 ? Units(offset.days / 7, "weeks") : Units(offset.days, "days");
        else if (offset.months != 0)
            shown = Units(offset.months, "months");
        else if (offset.years != 0)
            shown = Units(offset.years, "years");
        else
            shown = "0 days";
        return "DateOffset: " + named + shown;
    }
    // The same rule for a time, smallest unit first: with both seconds and hours set, only the
    // seconds are shown.
    if (offset.seconds != 0)
        shown = Units(offset.seconds, "sec");
    else if (offset.minutes != 0)
        shown = Units(offset.minutes, "min");
    else if (offset.hours != 0)
        shown = Units(offset.hours, "hours");
    else
        shown = "0 sec";
    return "TimeOffset: " + named + shown;
}

std::optional<RawValue> ReadValueText(std::string_view text)
{
    // "<slot size>:<value>:<letter>:": the value ends where its text ends (at most the slot's
    // size, shorter when the value is), so it is read back from the letter at the end. The
    // form without ':' before the letter carries exactly the slot's size.
    const auto field = NextField(text);
    const auto size = field ? Length(*field) : std::nullopt;
    // At least a letter and the closing ':' must follow the size field, which keeps both cuts from
    // the end below within the text.
    if (!size || text.size() < 2 || text.back() != ':')
        return std::nullopt;
    text.remove_suffix(1);
    const char letter = text.back();
    text.remove_suffix(1);
    if (letter == ':')
        return std::nullopt;
    // "5:hi:P:" takes this branch and leaves "hi", two characters in a slot of five. "2:hiP:" has
    // no ':' before the letter, so its length must match the size exactly.
    if (!text.empty() && text.back() == ':') {
        text.remove_suffix(1);
        if (text.size() > *size)
            return std::nullopt;
    } else if (text.size() != *size) {
        return std::nullopt;
    }
    return RawValue{std::string(text), letter};
}

bool ReadList(std::string_view text, CPropertyMapList& list, std::vector<std::string>& errors)
{
    auto invalid = [&errors] {
        errors.emplace_back(kInvalidFormat);
        return false;
    };
    if (!NextField(text))
        return invalid();
    const auto countField = NextField(text);
    if (!countField)
        return invalid();
    int count = 0;
    const auto [end, ec] = std::from_chars(countField->data(), countField->data() + countField->size(), count);
    // The whole field must be a number, so "3x" is refused. A zero or negative count passes and
    // reads no entries.
    if (ec != std::errc() || end != countField->data() + countField->size())
        return invalid();
    for (int entry = 0; entry < count; ++entry) {
        // The map is added before its entry is read, so an entry that fails partway still leaves
        // its map in the list.
        if (!list.AddMap()) {
            errors.emplace_back("Not enough memory");
            return false;
        }
        const auto name = CountedText(text);
        if (!name)
            return invalid();
        if (!name->empty())
            list.SetValue("Name", *name);
        const auto valueField = NextField(text);
        const auto valueLength = valueField ? Length(*valueField) : std::nullopt;
        if (!valueLength || *valueLength > text.size())
            return invalid();
        const std::string_view value = text.substr(0, *valueLength);
        text.remove_prefix(*valueLength);
        char letter = 0;
        // After a value comes a single letter: "2:hiP:" gives "hi" and P. After an empty value,
        // the text up to the next ':' is the type and its first character counts, so "0:Pxy:" also
        // gives P; an empty type is invalid.
        if (*valueLength > 0) {
            if (text.empty())
                return invalid();
            letter = text.front();
            text.remove_prefix(1);
        } else {
            const auto colon = text.find(':');
            if (colon == 0 || colon == std::string_view::npos)
                return invalid();
            letter = text.front();
            text.remove_prefix(colon);
        }
        list.SetValue("Type", TypeWord(letter));
        // The separator after the letter.
        if (!text.empty())
            text.remove_prefix(1);
        if (letter == 'T' || letter == 'D' || letter == 'C') {
            std::string_view fields = text;
            std::size_t used = 0;
            int read = 0;
            // Looks for nine fields, each closed by ':', on a copy, so that text moves on only
            // when all nine are there. The last ':' is consumed but kept out of "UserDate".
            for (; read < 9; ++read) {
                const auto colon = fields.find(':');
                if (colon == std::string_view::npos)
                    break;
                used += colon + 1;
                fields.remove_prefix(colon + 1);
            }
            if (read == 9) {
                list.SetValue("UserDate", text.substr(0, used - 1));
                text.remove_prefix(used);
            } else {
                // Too few fields do not end the reading: the error is noted, nothing is consumed
                // and the entry goes on to its value. A true result therefore does not mean that
                // errors stayed empty.
                list.SetValue("UserDate", "");
                errors.emplace_back(kInvalidFormat);
            }
        }
        if (!value.empty())
            list.SetValue("Value", value);
    }
    return true;
}

std::string RewriteChangeReport(std::string_view report)
{
    std::string out;
    bool first = true;
    while (true) {
        const auto bar = report.find('|');
        std::string_view group = report.substr(0, bar);
        while (true) {
            // The bar is written before the test for a further line, so a group after the first
            // gets one ahead of each line and one more when its lines run out. That last one is
            // the closing bar of the result; the first group adds none.
            if (!first)
                out += '|';
            const auto letter = NextField(group);
            if (!letter)
                break;
            const auto newline = group.find('\n');
            const std::string_view line = group.substr(0, newline);
            group.remove_prefix(newline == std::string_view::npos ? group.size() : newline + 1);
            // These words differ from TypeWord's, which has "DateOffset" and "TimeOffset". A field
            // that matches none of them, such as "C", is passed on unchanged.
            if (*letter == "D")
                out += "Date";
            else if (*letter == "T")
                out += "Time";
            else if (*letter == "P")
                out += "Prompt";
            else if (*letter == "L")
                out += "Logo";
            else if (*letter == "S")
                out += "Serial";
            else
                out += *letter;
            out += ':';
            out += line;
            out += '\n';
        }
        first = false;
        if (bar == std::string_view::npos)
            break;
        report.remove_prefix(bar + 1);
    }
    return out;
}

}  // namespace qx::vartext
