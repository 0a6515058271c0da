// The argument checks of the job-data commands: numbers of serials, display texts, date
// and time offsets and whole variable lists, read by the cursor rules of CommandV1.
#include <cmath>
#include <string>
#include <string_view>

#include "app/remote/CommandV1.h"
#include "core/persist/Utf.h"

namespace {
namespace job_data {

// Zero means accepted, and any other result is the error code for the reply: the handlers pass it
// on unchanged with Refuse(connection, rc). The Parse functions move the command's cursor, while
// the Check functions work on the given text alone, so CheckVarList can apply the same rules to
// the fields of a list.
constexpr int kOk = 0;
constexpr int kWrongValue = 16;  // qxcWrongValue

// Both ends are inclusive. The unit is a view, so its text must outlive the table, as the string
// literals below do.
struct OffsetRange {
    std::string_view unit;
    int low;
    int high;
};

constexpr OffsetRange kDateUnits[] = {{"days", -999, 999}, {"months", -12, 240}, {"years", -20, 20}};
constexpr OffsetRange kTimeUnits[] = {{"sec", -99, 999}, {"min", -99, 999}, {"hours", -99, 999}};

// Looks the unit up before converting the offset, which keeps the two refusals apart: "months"
// with "240" is accepted, with "241" it gives kWrongValue, and a unit outside the table gives
// kMissingArgument.
template <std::size_t N>
int CheckOffset(const OffsetRange (&units)[N], std::string_view unit, std::string_view offset)
{
    for (const OffsetRange& range : units) {
        if (range.unit != unit)
            continue;
        const int value = CommandV1::ToInt(offset);
        return value >= range.low && value <= range.high ? kOk : kWrongValue;
    }
    return CommandV1::kMissingArgument;
}

// A cursor over a list text with CommandV1's field rule: ':' runs are skipped.
class ListCursor {
public:
    explicit ListCursor(std::string_view text) : m_Text(text) {}
    bool Next(std::string_view& field)
    {
        std::size_t start = m_Pos;
        while (start < m_Text.size() && m_Text[start] == ':')
            ++start;
        if (start >= m_Text.size()) {
            m_Pos = m_Text.size();
            return false;
        }
        std::size_t end = m_Text.find(':', start);
        if (end == std::string_view::npos)
            end = m_Text.size();
        field = m_Text.substr(start, end - start);
        // One past the ':' that ended the field, so Skip starts counting at the first character of
        // the text behind it. m_Pos never exceeds the size, which keeps the subtraction in Skip
        // from wrapping around.
        m_Pos = end < m_Text.size() ? end + 1 : end;
        return true;
    }
    // Skips count raw characters; false when they run past the end.
    bool Skip(int count)
    {
        if (count < 0 || static_cast<std::size_t>(count) > m_Text.size() - m_Pos)
            return false;
        m_Pos += static_cast<std::size_t>(count);
        return true;
    }

private:
    std::string_view m_Text;
    std::size_t m_Pos = 0;
};

}  // namespace job_data
}  // namespace


int CommandV1::CheckNumberText(std::string_view text)
{
    if (text.size() > 10)
        return job_data::kWrongValue;
    // The bound has to be inclusive: "9999999999" fits the ten characters, but as a float it
    // rounds up to exactly 1e10. A NaN fails both comparisons and is refused.
    const float value = static_cast<float>(ToReal(text));
    return value >= 0.0f && value <= 1e10f ? job_data::kOk : job_data::kWrongValue;
}

int CommandV1::CheckDisplayText(std::string_view text)
{
    // The limit of 512 counts UTF-16 units, not bytes or characters: a character outside the basic
    // plane uses two. Text that cannot be converted is refused like an empty one.
    const auto wide = Utf8ToWide(text);
    if (!wide || wide->empty() || wide->size() > 512 || wide->find(u'\n') != std::u16string::npos)
        return job_data::kWrongValue;
    return job_data::kOk;
}

int CommandV1::CheckDateOffset(std::string_view unit, std::string_view offset)
{
    return job_data::CheckOffset(job_data::kDateUnits, unit, offset);
}

int CommandV1::CheckTimeOffset(std::string_view unit, std::string_view offset)
{
    return job_data::CheckOffset(job_data::kTimeUnits, unit, offset);
}

int CommandV1::ParseDateOffset(std::string& variable, std::string& unit, std::string& offset)
{
    if (!NextField(variable) || !NextField(unit) || !NextField(offset))
        return kMissingArgument;
    return CheckDateOffset(unit, offset);
}

int CommandV1::ParseTimeOffset(std::string& variable, std::string& unit, std::string& offset)
{
    if (!NextField(variable) || !NextField(unit) || !NextField(offset))
        return kMissingArgument;
    return CheckTimeOffset(unit, offset);
}

int CommandV1::ParseSerial(std::string& variable, std::string& value)
{
    if (!NextField(variable) || !NextField(value))
        return kMissingArgument;
    return CheckNumberText(value);
}

int CommandV1::ParseExternText(std::string& variable, std::string& text)
{
    if (GetArguments().empty() || !NextField(variable))
        return kMissingArgument;
    // The whole tail is the text, so it may hold ':'. An empty tail is refused by CheckDisplayText
    // with kWrongValue, not with kMissingArgument.
    text = RawTail();
    return CheckDisplayText(text);
}

int CommandV1::ParseVarList(std::string& side, std::string& templateName, std::string& list)
{
    list.clear();
    if (!NextField(side) || !NextField(templateName))
        return kMissingArgument;
    const std::string_view arguments = GetArguments();
    std::string field;
    while (m_Cursor != kNoField && m_Cursor < arguments.size()) {
        if (!NextField(field))
            break;
        // The list is rebuilt with one ':' after each field, so a run such as "A::B" becomes
        // "A:B:".
        list += field;
        list += ':';
        if (field != "Prompt")
            continue;
        std::string length;
        if (!NextField(field) || !NextField(length))
            return kMissingArgument;
        list += field;
        list += ':';
        // The text and its ':' must lie inside the message; a negative length would
        // move the cursor backwards.
        const int count = ToInt(length);
        // Because of >=, one more character must follow the text. With "a:b:" left and a count of
        // 3, 3 >= 4 is false and the cursor moves on by 4; with only "a:b" left, 3 >= 3 refuses
        // it.
        if (count < 0 || m_Cursor == kNoField || static_cast<std::size_t>(count) >= arguments.size() - m_Cursor)
            return kMissingArgument;
        const std::string_view text = arguments.substr(m_Cursor, static_cast<std::size_t>(count));
        if (const int rc = CheckDisplayText(text); rc != job_data::kOk)
            return rc;
        list += std::to_string(count);
        list += ':';
        list += text;
        list += ':';
        m_Cursor += static_cast<std::size_t>(count) + 1;
    }
    return CheckVarList(list);
}

int CommandV1::CheckVarList(std::string_view list)
{
    job_data::ListCursor cursor(list);
    std::string_view kind;
    if (!cursor.Next(kind))
        return kMissingArgument;
    do {
        std::string_view name, value;
        if (!cursor.Next(name) || !cursor.Next(value))
            return kMissingArgument;
        if (kind == "DateOffset" || kind == "TimeOffset") {
            std::string_view unit;
            if (!cursor.Next(unit))
                return kMissingArgument;
            // In a list the value stands before its unit, while ParseDateOffset and
            // ParseTimeOffset read the unit first.
            const int rc = kind == "DateOffset" ? CheckDateOffset(unit, value) : CheckTimeOffset(unit, value);
            if (rc != job_data::kOk)
                return rc;
        } else if (kind == "Serial") {
            if (const int rc = CheckNumberText(value); rc != job_data::kOk)
                return rc;
        } else if (kind == "Prompt") {
            // The count is needed because the text may hold ':'. In "Prompt:Name:3:a:b:" the skip
            // of 3 passes "a:b" and stops at the last ':', which the next call of Next steps over.
            if (!cursor.Skip(ToInt(value)))
                return kMissingArgument;
        } else {
            return kMissingArgument;
        }
    } while (cursor.Next(kind));
    return job_data::kOk;
}
