/*
 * Turns text fields and fill settings into the statements of the template text. WriteTextItems
 * walks a component's runs, writes a setting only where it changes, and hands each field to
 * WriteDynamic, which picks a writer by the field's type letter and appends the result. The date,
 * time, serial and shift writers replace their output string, so WriteDynamic gives them a scratch
 * one. Date and time formats are held as integer codes, and WalkFormat turns these back into
 * format words through two tables. WriteFillParam works apart from this path. Progress is kept in
 * local variables, so nothing carries over from one call to the next.
 */
#include "app/editorbase/CGraphTemplateTextGenerator.h"

#include <cstdio>

#include "app/editorbase/CGraphFillProperties.h"
#include "core/graphics/fields/CDate.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/fields/CShift.h"
#include "core/persist/NumberText.h"

namespace {

std::string Fixed(double value, int decimals = 6) { return qx::FormatFixed(value, decimals); }

const char* YesNo(bool on) { return on ? "YES" : "NO"; }

// Null gives an empty pair of quotes, so a positional argument keeps its place in the statement.
std::string Quoted(const char* text)
{
    return "\"" + CGraphTemplateTextGenerator::DoubleQuotes(text != nullptr ? text : "") + "\"";
}

// ",uid=\"...\"" when the field has a uid.
std::string UidPart(const PDynamic& field)
{
    const char* uid = field.GetUuid();
    return uid != nullptr && *uid != '\0' ? ",uid=" + Quoted(uid) : std::string();
}

// One row of a format table: the code found in the compiled format, the word written for it, and
// how far the walk then moves.
struct FormatItem {
    int code;
    const char* text;
    int count;  // integers taken; 0: up to and including the next end-of-name code
};

// Closes the inline data of an item whose count is 0. The date table has no row for it, so a stray
// one there is skipped as an unknown code.
constexpr int kEndOfName = 39;

// Every item the template reader makes: a "w" or "yyy" left out would be lost at a store.
constexpr FormatItem kDateItems[] = {
    {1, "dd", 2},  {2, "d", 2},    {3, "dn", 0},  {5, "ww", 2}, {6, "w", 2},   {7, "x", 1},    {8, "xn", 0},
    {10, "mm", 2}, {11, "m", 2},   {12, "mn", 0}, {13, "y", 1}, {14, "yy", 2}, {15, "yyy", 3}, {16, "yyyy", 4},
    {17, "yn", 0}, {20, "jul", 3}, {34, ".", 1},  {35, " ", 1}, {36, "-", 1},  {37, "/", 1},   {38, ":", 1},
};

// Codes 34 to 38 are the same separators as in the date table, but "mm" and "m" have other codes
// here than there. Code 39 is an ordinary row with an empty word, so WriteTime puts a bare bar for
// it.
constexpr FormatItem kTimeItems[] = {
    {22, "ss", 2}, {23, "s", 2},  {25, "mm", 2}, {26, "m", 2},  {28, "hh", 2}, {29, "h", 2},  {32, "ha", 2},
    {33, "a", 1},  {34, ".", 1},  {35, " ", 1},  {36, "-", 1},  {37, "/", 1},  {38, ":", 1},  {39, "", 1},
};

// Walks a compiled format item by item; every walk stops at the format's end, also for
// a format from a stored template that is cut or holds codes the tables lack (these
// take one integer and write nothing).
template <std::size_t N, class Emit>
void WalkFormat(const int* items, int count, const FormatItem (&table)[N], Emit emit)
{
    // With the date table, {2, 5, 34, 10, 0} gives "d" and moves to 2, "." and moves to 3, then
    // "mm" and moves to 5, the end. The integers after a code are stepped over unread, so a wrong
    // count in a table would make the walk take data for codes.
    int pos = 0;
    while (pos < count) {
        const FormatItem* item = nullptr;
        for (const FormatItem& row : table) {
            if (row.code == items[pos]) {
                item = &row;
                break;
            }
        }
        if (item == nullptr) {
            ++pos;
            continue;
        }
        emit(item->text);
        // A count that runs past the end just ends the outer loop, as nothing is read before the
        // next bounds test.
        if (item->count > 0) {
            pos += item->count;
        } else {
            ++pos;
            // Steps over the name's data to its end code and then past that. For {3, 0, 39, 34}
            // the walk goes on at index 3 with the separator; without a 39 it ends beyond count.
            while (pos < count && items[pos] != kEndOfName)
                ++pos;
            ++pos;
        }
    }
}

}  // namespace

std::string CGraphTemplateTextGenerator::DoubleQuotes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        // A quote inside a string is written twice, so a"b becomes a""b and does not end the
        // quoted argument early.
        if (c == '"')
            out += '"';
    }
    return out;
}

// Replaces text with one line. The arguments go by position, so their order matters, and some
// carry a letter directly before the value (O, A, B, S, M), as in "BYES". Any fill type other than
// 1 is written as DOT.
void CGraphTemplateTextGenerator::WriteFillParam(const CGraphFillProperties& fill, std::string& text) const
{
    using F = CGraphFillProperties;
    auto fv = [&fill](std::uint32_t id) { return Fixed(fill.GetFloatValue(id)); };
    auto iv = [&fill](std::uint32_t id) { return fill.GetIntValue(id); };
    text = std::string("FillParam(") + (iv(F::kFillType) == 1 ? "SQUARE" : "DOT") + ",NORMAL," + YesNo(true) + "," +
           YesNo(iv(F::kInverted) > 0) + "," + fv(F::kCurveResolution) + ", " + fv(F::kLineDistance) + ", " +
           fv(F::kOutlineDistance) + ", " + fv(F::kFillDirection) + ", " + std::to_string(iv(F::kFillPasses)) +
           ", " + fv(F::kAngleOffset) + ", " + YesNo(iv(F::kFillingOn) != 0) + ", " +
           YesNo(iv(F::kOutlineOn) != 0) + ", " + YesNo(iv(F::kPolylinesCoverable) != 0) + ",O" +
           fv(F::kOutlineOffset) + ",A" + fv(F::kOutlineAccelerationBegin) + ",A" +
           fv(F::kOutlineAccelerationEnd) + "," + fv(F::kAccelerationBegin) + "," + fv(F::kAccelerationEnd) +
           ",B" + YesNo(iv(F::kBidirectional) != 0) + ",S" + YesNo(iv(F::kFlag21) != 0) + ",M" +
           YesNo(iv(F::kFlag22) != 0) + ")\n";
}

// Replaces text with the statements for all runs; null entries are skipped. ownParameters is the
// parameter statement the caller has in force around this text: it is assumed at the start and put
// back at the end. Empty strings and a height of 0 in a run mean that the setting before it stays.
bool CGraphTemplateTextGenerator::WriteTextItems(const std::vector<std::unique_ptr<CDynamicFieldRef>>& items,
                                                 std::string& text, bool ring, float fieldWidth, bool fixedWidth,
                                                 const std::string& ownParameters) const
{
    std::string parameters = ownParameters;
    text.clear();
    std::string lastFont;
    std::string lastAlignment;
    float lastHeight = 0.0f;
    // fieldOpen says that a field with a width is in force and must be closed again. fieldClosed
    // records that Field(0) was already written for text without a width, so that it appears once
    // only.
    bool fieldOpen = false;
    bool fieldClosed = false;
    if (fixedWidth) {
        text += "FIXED_WIDTH\nField(" + Fixed(fieldWidth) + ")\n";
        fieldOpen = true;
    }
    for (const auto& item : items) {
        if (!item)
            continue;
        if (!item->m_strFontName.empty() && item->m_strFontName != lastFont) {
            text += "Font(\"" + DoubleQuotes(item->m_strFontName) + "\"," + std::to_string(item->m_bSystemFont) +
                    ")\n";
            lastFont = item->m_strFontName;
        }
        if (!item->m_strAlignment.empty() && item->m_strAlignment != lastAlignment) {
            // The field is looked at only when the alignment changes, and its statement goes
            // before Align. With width 50 and runs "Center", then "Left", this gives
            // Field(50.000000), Align(Center), and later Field(0), Align(Left). With fixedWidth
            // the field opened at the top stays open throughout.
            if (fieldOpen && item->m_strAlignment == "Left" && !fixedWidth) {
                text += "Field(0)\n";
                fieldOpen = false;
            } else if (!fieldOpen && !ring && !fixedWidth && fieldWidth > 0.0f) {
                text += "Field(" + Fixed(fieldWidth) + ")\n";
                fieldOpen = true;
            } else if (!fieldOpen && !ring && !fixedWidth && !fieldClosed) {
                // Lines laid out without a width: none in force either.
                text += "Field(0)\n";
                fieldClosed = true;
            }
            text += "Align(" + item->m_strAlignment + ")\n";
            lastAlignment = item->m_strAlignment;
        }
        if (item->m_fHeight > 0.0f && item->m_fHeight != lastHeight) {
            text += "Height(" + Fixed(item->m_fHeight, 3) + ")\n";
            lastHeight = item->m_fHeight;
        }
        // A run without parameters of its own goes back to the component's, not to those of the
        // run before. With own "Parameter(2)", a run with "Parameter(3)" followed by an empty one
        // writes Parameter(3), the first field, Parameter(2), the second field.
        const std::string& wanted = item->m_strParameters.empty() ? ownParameters : item->m_strParameters;
        if (wanted != parameters) {
            text += wanted + "\n";
            parameters = wanted;
        }
        WriteDynamic(nullptr, item->GetField(), text);
    }
    // The last run may have left other parameters in force; without this line they would also
    // apply to whatever follows the text.
    if (parameters != ownParameters)
        text += ownParameters + "\n";
    // A ring text ends with Field(0) even though the loop opens no field for it.
    if (fieldOpen || ring)
        text += "Field(0)\n";
    return true;
}

bool CGraphTemplateTextGenerator::IsEmptyField(const PDynamic& field)
{
    switch (field.GetType()) {
    case 'C': {
        // A shift also reports type 'C', so it has to be told apart before the plain text value is
        // looked at.
        if (dynamic_cast<const CShift*>(&field) != nullptr)
            return false;
        const char* value = field.GetValue();
        return value == nullptr || *value == '\0';
    }
    // Dates and times share the class CDate; one without format items is empty, and its writer
    // gives no text for it.
    case 'D':
    case 'T': {
        const auto* date = dynamic_cast<const CDate*>(&field);
        return date != nullptr && date->GetItemCount() == 0;
    }
    default:
        return false;
    }
}

// True for the kinds written through UidPart, times included since they are CDate too. Serials and
// prompts write "uid=" even when the uid is missing.
bool CGraphTemplateTextGenerator::WritesUidOnlyWhenSet(const PDynamic& field)
{
    return dynamic_cast<const CDate*>(&field) != nullptr || dynamic_cast<const CShift*>(&field) != nullptr;
}

// Appends to text, unlike the single writers. A null field, an unknown type letter, or a field
// whose class does not fit its letter adds nothing and still answers true.
bool CGraphTemplateTextGenerator::WriteDynamic(const CGraphFillProperties*, const PDynamic* field,
                                               std::string& text) const
{
    if (field == nullptr)
        return true;
    std::string part;
    switch (field->GetType()) {
    case 'C':
        // The shift test comes first because shifts share the letter 'C' with plain text and would
        // otherwise be written as a quoted string.
        if (const auto* shift = dynamic_cast<const CShift*>(field)) {
            WriteShift(*shift, part);
            text += part;
        } else if (!IsEmptyField(*field)) {
            text += Quoted(field->GetValue()) + "\n";
        }
        break;
    case 'D':
        if (const auto* date = dynamic_cast<const CDate*>(field)) {
            WriteDate(*date, part);
            text += part;
        }
        break;
    case 'T':
        if (const auto* time = dynamic_cast<const CDate*>(field)) {
            WriteTime(*time, part);
            text += part;
        }
        break;
    case 'S':
        if (const auto* serial = dynamic_cast<const CSerial*>(field)) {
            WriteSerial(*serial, part);
            text += part;
        }
        break;
    case 'E':
        text += "EOL ";
        break;
    case 'P':
        if (const auto* prompt = dynamic_cast<const CPrompt*>(field)) {
            const char* uid = prompt->GetUuid();
            text += "Prompt(" + std::to_string(prompt->GetMaxLength()) + "," + Quoted(prompt->GetValue()) + "," +
                    Quoted(prompt->GetName()) + "," + std::to_string(prompt->GetPromptOnceMode()) +
                    ",uid=" + Quoted(uid) + "," + (prompt->IsBinary() ? "ON" : "OFF") + ")\n";
        }
        break;
    default:
        break;
    }
    return true;
}

// Writes the field's own name lists first, each as a statement on its own line, and then the Date
// statement. The result stays empty for a format without items, lists included.
void CGraphTemplateTextGenerator::WriteDate(const CDate& date, std::string& text) const
{
    text.clear();
    if (date.GetItemCount() == 0)
        return;
    static const char* const kListWords[4] = {"Setday(", "SetWday(", "Setmonth(", "Setyear("};
    for (int kind = 0; kind < 4; ++kind) {
        const std::vector<std::string>* names = date.GetNames(kind);
        if (names == nullptr)
            continue;
        // The getters stand in the same order as kListWords and the kinds 0 to 3; a change to one
        // order needs the same change in the other.
        static const auto kListNames = {&CDate::GetDayFormatName, &CDate::GetWeekdayFormatName,
                                        &CDate::GetMonthFormatName, &CDate::GetYearFormatName};
        const char* listName = (date.*(kListNames.begin()[kind]))();
        // List name and entries share one quoted string, each ended by a colon, as in
        // Setmonth("list:Jan:Feb:").
        std::string line = std::string(kListWords[kind]) + "\"" + DoubleQuotes(listName ? listName : "") + ":";
        for (const std::string& name : *names)
            line += DoubleQuotes(name) + ":";
        text += line + "\")\n";
    }
    text += "Date(";
    // Here the bar follows each item, giving "dd|.|mm|", while WriteTime puts it in front.
    WalkFormat(date.GetItems(), date.GetItemCount(), kDateItems, [&text](const char* item) {
        text += item;
        text += '|';
    });
    const CDateOffset& offsets = date.GetOffsets();
    // Weeks and days are merged into one offset, in weeks when it divides evenly: 1 week and 3
    // days give "10d", 1 week and 7 days give "2w". If the two cancel out, no offset is written.
    const int days = offsets.weeks * 7 + offsets.days;
    if (days != 0)
        text += days % 7 == 0 ? ",offset=" + std::to_string(days / 7) + "w" : ",offset=" + std::to_string(days) + "d";
    if (offsets.months != 0)
        text += ",offset=" + std::to_string(offsets.months) + "m";
    if (offsets.years != 0)
        text += ",offset=" + std::to_string(offsets.years) + "y";
    // The hour offset of a date is written as the day change with its sign turned: -6 hours become
    // "daychange=6".
    if (offsets.hours != 0)
        text += ",daychange=" + std::to_string(-offsets.hours);
    text += "," + Quoted(date.GetName()) + UidPart(date) + ")";
}

// Bars lead the items, as in "Time(|hh|:|mm". The offset suffix "m" means minutes here, but months
// in WriteDate.
void CGraphTemplateTextGenerator::WriteTime(const CDate& time, std::string& text) const
{
    text.clear();
    if (time.GetItemCount() == 0)
        return;
    text = "Time(";
    WalkFormat(time.GetItems(), time.GetItemCount(), kTimeItems, [&text](const char* item) {
        text += '|';
        text += item;
    });
    const CDateOffset& offsets = time.GetOffsets();
    if (offsets.seconds != 0)
        text += ",offset=" + std::to_string(offsets.seconds) + "s";
    if (offsets.minutes != 0)
        text += ",offset=" + std::to_string(offsets.minutes) + "m";
    if (offsets.hours != 0)
        text += ",offset=" + std::to_string(offsets.hours) + "h";
    text += "," + Quoted(time.GetName()) + UidPart(time) + ")";
}

// The two range bounds are the only text arguments taken from the field without quotes.
void CGraphTemplateTextGenerator::WriteSerial(const CSerial& serial, std::string& text) const
{
    const char* uid = serial.GetUuid();
    text = "Serial(" + Quoted(serial.GetDefault()) + "," + Quoted(serial.GetEndValue()) + "," +
           std::to_string(serial.GetIncrement()) + "," + std::to_string(serial.GetRepeat()) + "," +
           (serial.GetLeading() ? "zero" : "nozero") + "," + serial.GetRangeStart() + "," + serial.GetRangeEnd() +
           "," + Quoted(serial.GetName()) + "," + (serial.GetStopOnEnd() ? "ON" : "OFF") + ",uid=" + Quoted(uid) +
           ")";
}

// Row 0 is the text shown before the first start time; the reader takes it from the
// statement's first string, so it is written there.
void CGraphTemplateTextGenerator::WriteShift(const CShift& shift, std::string& text) const
{
    text.clear();
    const std::vector<CShiftCode>& rows = shift.GetShiftCodes();
    if (rows.empty())
        return;
    // Only the text of row 0 is written; its hour, minute and weekday are left out.
    text = "Shift(" + Quoted(rows.front().GetText().c_str());
    // A row without a weekday keeps the one of the row before, and the reader checks the
    // order only of rows with one (or on day 0). A row a damaged text gave that way (an
    // earlier time on the same day) is written that way too: with its weekday it is refused.
    // Out of weekday mode a row's weekday is written where it changes, or it would be lost.
    int weekdayBefore = 0;
    // In weekday mode, rows on day 1 at 6:00, 14:00 and 5:00 give "6:0:1", "14:0:1" and "5:0", as
    // the last is earlier on the same day. Out of that mode, weekdays 0, 2, 2, 0 write nothing,
    // ":2", nothing, ":0". Hours and minutes are not padded.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const CShiftCode& row = rows[i];
        text += "," + std::to_string(row.GetHour()) + ":" + std::to_string(row.GetMinute());
        const CShiftCode& before = rows[i - 1];
        // Compares minutes since midnight, so 14:30 counts as 870; an equal time is not later.
        const bool later = row.GetHour() * 60 + row.GetMinute() > before.GetHour() * 60 + before.GetMinute();
        const bool sameDay = row.GetWeekday() == weekdayBefore;
        if (shift.GetWeekdayMode() ? (i == 1 || !sameDay || later) : !sameDay)
            text += ":" + std::to_string(row.GetWeekday());
        weekdayBefore = row.GetWeekday();
        text += "," + Quoted(row.GetText().c_str());
    }
    text += UidPart(shift) + ")";
}
