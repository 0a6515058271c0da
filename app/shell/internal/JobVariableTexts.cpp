/*
 * Converts job variables and placements between their text forms. One group of functions turns
 * stored offsets into a unit and amount for editing and builds value texts from edited input.
 * Another writes single pieces of the remote variable list, which ParseVariableListText takes
 * apart again with a ListReader, passing each entry through the caller's hooks. The placement pair
 * reads and writes one fixed line of labelled numbers. The scanning helpers share a position that
 * moves forward as text is matched, so they must be called in the order of the text.
 */
#include "app/shell/internal/JobVariableTexts.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "core/graphics/fields/CDateOffset.h"
#include "core/persist/NumberText.h"

namespace qx::shell::jobtext {

namespace {

// Indexed by DateUnit. The weeks slot also says "days" because DateOffsetValue has multiplied the
// amount by seven by then.
constexpr const char* kDateUnitWords[] = {"days", "days", "months", "years"};
constexpr const char* kTimeUnitWords[] = {"sec", "min", "hours"};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The value's fields; false when it is not in the stored form.
bool ReadOffset(const std::string& value, CDateOffset& offset)
{
    return ParseDateOffset(offset, value.c_str());
}

// What the value reads as when it is not in the stored form: the first token up to one of
// the separator characters, then the rest after that separator.
void SplitValue(const std::string& value, std::string_view separators, std::string& first, std::string& rest)
{
    // With "5 min" and the separators "m s h", the blank ends the first part: first is "5" and
    // rest is "min".
    std::size_t start = 0;
    while (start < value.size() && separators.find(value[start]) != std::string_view::npos)
        ++start;
    const std::size_t end = value.find_first_of(separators, start);
    first = value.substr(start, end == std::string::npos ? std::string::npos : end - start);
    rest = end == std::string::npos ? std::string() : value.substr(end + 1);
}

// Where the number's digits (or '-') start after one '+'; npos for a second sign.
std::size_t SkipPlus(std::string_view text, std::size_t pos)
{
    // std::from_chars takes a '-' but no '+', so one plus is stepped over here. "+5" then reads as
    // 5, while "+-5" is refused instead of reading as -5.
    if (pos >= text.size() || text[pos] != '+')
        return pos;
    ++pos;
    return pos < text.size() && (text[pos] == '+' || text[pos] == '-') ? std::string_view::npos : pos;
}

// A whole number as the C scanner's "%d" reads it (blanks first); pos moves past it.
bool ScanInt(std::string_view text, std::size_t& pos, std::int32_t& value)
{
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    const std::size_t at = SkipPlus(text, pos);
    if (at == std::string_view::npos)
        return false;
    // A number too large for 32 bits gives an error code here, so it is refused and not wrapped.
    const auto [ptr, ec] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (ec != std::errc())
        return false;
    pos = static_cast<std::size_t>(ptr - text.data());
    return true;
}

// A number as "%f" reads it; finite only.
bool ScanFloat(std::string_view text, std::size_t& pos, float& value)
{
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    const std::size_t at = SkipPlus(text, pos);
    if (at == std::string_view::npos)
        return false;
    double parsed = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + at, text.data() + text.size(), parsed);
    // std::from_chars also accepts "inf" and "nan", which the isfinite test turns away.
    if (ec != std::errc() || !std::isfinite(parsed))
        return false;
    value = static_cast<float>(parsed);
    pos = static_cast<std::size_t>(ptr - text.data());
    return true;
}

bool Literal(std::string_view text, std::size_t& pos, std::string_view literal)
{
    // substr throws when pos is past the end; that cannot happen while pos moves only over text
    // already matched.
    if (text.substr(pos, literal.size()) != literal)
        return false;
    pos += literal.size();
    return true;
}

}  // namespace

ShownAmount ShowDateOffset(const std::string& value)
{
    CDateOffset offset;
    ReadOffset(value, offset);
    // Undoes the weeks-to-days step of DateOffsetValue: 14 days show as 2 weeks, while 10 days are
    // no multiple of seven and stay days if no other field is set.
    if (offset.days != 0 && offset.days % 7 == 0)
        return {kWeeks, offset.days / 7};
    if (offset.weeks != 0)
        return {kWeeks, offset.weeks};
    if (offset.months != 0)
        return {kMonths, offset.months};
    if (offset.years != 0)
        return {kYears, offset.years};
    return {kDays, offset.days};
}

ShownAmount ShowTimeOffset(const std::string& value)
{
    CDateOffset offset;
    ReadOffset(value, offset);
    // One unit can be shown, so the smallest one that is set wins: 30 seconds with 2 minutes shows
    // as 30 seconds.
    if (offset.seconds != 0)
        return {kSeconds, offset.seconds};
    if (offset.minutes != 0)
        return {kMinutes, offset.minutes};
    return {kHours, offset.hours};
}

int LeadingInt(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        negative = text[pos++] == '-';
    long long value = 0;
    // The cap at 2^32 keeps a long run of digits from overflowing value, yet lies beyond the int
    // range, so the clamp below still gives the limit: "99999999999" becomes 2147483647.
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
        value = std::min<long long>(value * 10 + (text[pos] - '0'), 1LL << 32);
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool DateOffsetValue(const std::string& amountText, int unit, std::string& text)
{
    text.clear();
    if (unit < kDays || unit > kYears)
        return false;
    int amount = LeadingInt(amountText);
    // Days, months and years are written as typed; the parsed amount serves the range check alone.
    std::string shown = amountText;
    bool accepted = false;
    switch (unit) {
    case kDays:
        accepted = ValidateDateOffset(0, 0, amount, 0, 0, 0, 0);
        break;
    case kWeeks:
        // The amount must pass both as weeks and, times seven, as days, since days are what gets
        // written. An input of "2" becomes 14 and the text "DateOffset: 14 days".
        accepted = ValidateDateOffset(0, 0, 0, amount, 0, 0, 0);
        amount *= 7;
        shown = std::to_string(amount);
        accepted = accepted && ValidateDateOffset(0, 0, amount, 0, 0, 0, 0);
        break;
    case kMonths:
        accepted = ValidateDateOffset(0, amount, 0, 0, 0, 0, 0);
        break;
    default:
        accepted = ValidateDateOffset(amount, 0, 0, 0, 0, 0, 0);
        break;
    }
    if (!accepted)
        return false;
    text = "DateOffset: " + shown + " " + kDateUnitWords[unit];
    return true;
}

bool TimeOffsetValue(const std::string& amountText, int unit, bool check, std::string& text)
{
    text.clear();
    if (unit < kSeconds || unit > kHours)
        return false;
    if (check) {
        const int amount = LeadingInt(amountText);
        // The amount goes into the slot of its own unit and the other slots stay 0, so just that
        // field's range is tested.
        if (!ValidateDateOffset(0, 0, 0, 0, unit == kHours ? amount : 0, unit == kMinutes ? amount : 0,
                                unit == kSeconds ? amount : 0))
            return false;
    }
    text = "TimeOffset: " + amountText + " " + kTimeUnitWords[unit];
    return true;
}

bool VariableListPiece(const std::string& type, const std::string& name, const std::string& value,
                       std::string& piece)
{
    // Filled before the type is known, so piece holds this prefix even when false is returned;
    // callers must go by the result.
    piece = ":" + type + ":" + name + ":";
    if (type == "DateOffset" || type == "TimeOffset") {
        const bool date = type == "DateOffset";
        CDateOffset offset;
        std::string first, rest;
        if (ReadOffset(value, offset)) {
            // The first field that is set, in the stored order; weeks go as days.
            const std::pair<int, const char*> fields[] = {
                {date ? offset.days : offset.seconds, date ? "days" : "sec"},
                {date ? offset.months : offset.minutes, date ? "months" : "min"},
                {date ? offset.years : offset.hours, date ? "years" : "hours"}};
            // Stands when no field is set, giving "0:days" or "0:sec".
            first = "0";
            rest = fields[0].second;
            for (const auto& [amount, word] : fields)
                if (amount != 0) {
                    first = std::to_string(amount);
                    rest = word;
                    break;
                }
        } else {
            SplitValue(value, date ? "d w m y" : "m s h", first, rest);
        }
        piece += first + ":" + rest;
        return true;
    }
    if (type == "Serial") {
        piece += value;
        return true;
    }
    if (type == "Prompt") {
        // The byte count lets the reader take the text whole even if it holds ':'. A prompt N with
        // the value "a:b" gives ":Prompt:N:3:a:b".
        piece += std::to_string(value.size()) + ":" + value;
        return true;
    }
    return false;
}

bool ListReader::Next(std::string& piece)
{
    // Skipping the leading separators lets pieces such as ":Serial:N:5" be joined end to end, and
    // makes "::a::b" read as "a", then "b".
    while (m_pos < m_text.size() && m_text[m_pos] == ':')
        ++m_pos;
    if (m_pos >= m_text.size())
        return false;
    const std::size_t end = m_text.find(':', m_pos);
    piece = std::string(m_text.substr(m_pos, end == std::string_view::npos ? std::string_view::npos : end - m_pos));
    // Steps over exactly one separator, so that a following Take starts at the first byte of the
    // counted text, even if that byte is ':'.
    m_pos = end == std::string_view::npos ? m_text.size() : end + 1;
    return true;
}

bool ListReader::Take(std::size_t n, std::string& bytes)
{
    // m_pos never passes the end, so the subtraction cannot wrap, whereas m_pos + n could for a
    // huge n.
    if (m_text.size() - m_pos < n)
        return false;
    bytes = std::string(m_text.substr(m_pos, n));
    m_pos += n;
    return true;
}

int ParseVariableListText(std::string_view text, const ListParseHooks& hooks)
{
    constexpr int kDone = 0, kRefused = 1, kOtherType = 14, kNoVariable = 15;
    ListReader reader(text);
    std::string type;
    if (!reader.Next(type))
        return kDone;
    for (;;) {
        // Fresh for each entry: Next leaves its argument untouched at the end of the text, so a
        // missing piece reads as empty and not as the previous entry's.
        std::string name, first, value;
        reader.Next(name);
        reader.Next(first);
        if (type == "DateOffset" || type == "TimeOffset") {
            std::string unit;
            reader.Next(unit);
            // Joined without a blank: the pieces "5" and "days" become "5days".
            value = first + unit;
        } else if (type == "Prompt") {
            // The text's length in bytes; the text may hold the separator.
            const int count = LeadingInt(first);
            // The sign is tested before the cast, which would turn -1 into a huge size.
            if (count < 0 || !reader.Take(std::size_t(count), value))
                return kRefused;
        } else if (type == "Serial") {
            value = first;
            // Padding changes value in place and comes before the name lookup, so an unknown
            // serial that cannot be padded gives kRefused, not kNoVariable.
            if (!hooks.padSerial || !hooks.padSerial(name, value))
                return kRefused;
        } else {
            return kRefused;
        }
        // Without a typeOf hook each name counts as unknown.
        const std::optional<std::string> found = hooks.typeOf ? hooks.typeOf(name) : std::nullopt;
        if (!found)
            return kNoVariable;
        if (*found != type)
            return kOtherType;
        if (!hooks.insert || !hooks.insert(type, name, value))
            return kRefused;
        if (!reader.Next(type))
            return kDone;
    }
}

bool ReadPlacement(std::string_view text, Placement& placement)
{
    Placement read;
    std::size_t pos = 0;
    // The && chain stops at the first mismatch, and each step starts where the one before left
    // pos, so the order here is the order of the text. Reading into a local keeps a half-read line
    // away from the caller.
    const bool ok = Literal(text, pos, "x=") && ScanInt(text, pos, read.x) && Literal(text, pos, ",y=") &&
                    ScanInt(text, pos, read.y) && Literal(text, pos, ",r=") && ScanFloat(text, pos, read.rotation) &&
                    Literal(text, pos, ",sx=") && ScanFloat(text, pos, read.scaleX) && Literal(text, pos, ",sy=") &&
                    ScanFloat(text, pos, read.scaleY);
    if (!ok)
        return false;
    placement = read;
    return true;
}

std::string PlacementText(const Placement& placement)
{
    // Labels and their order must match the literals in ReadPlacement, or written placements no
    // longer read back.
    return "x=" + std::to_string(placement.x) + ",y=" + std::to_string(placement.y) +
           ",r=" + qx::FormatG(placement.rotation) + ",sx=" + qx::FormatG(placement.scaleX) +
           ",sy=" + qx::FormatG(placement.scaleY);
}

}  // namespace qx::shell::jobtext
