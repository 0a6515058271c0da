/*
 * Turns a list of format item codes into the UTF-8 text for one time record. The record first
 * selects at most one name from each of the four lists; a single pass over the items then appends
 * a digit, a separator or the next character of a selected name. The only state carried from item
 * to item is the reading position within each name, so the order of the items matters.
 */
#include "core/graphics/fields/internal/DateFormat.h"

#include <string_view>

namespace {

// Units and tens digits of values that may come from a fixed time set from
// outside: never a character other than a digit.
char Digit(int value) { return static_cast<char>('0' + ((value % 10) + 10) % 10); }
// Not limited to two digits: Digit keeps the last digit of the quotient, so 123 gives '2'.
char Tens(int value) { return Digit(value / 10); }

// The name the record selects from a list, or null.
const std::string* SelectName(const std::vector<std::string>* list, int index)
{
    if (!list || index < 0 || index >= static_cast<int>(list->size()))
        return nullptr;
    return &(*list)[static_cast<std::size_t>(index)];
}

// Byte length of the UTF-8 sequence that starts with `lead`; 1 for a stray byte.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Character `position` of a UTF-8 text; empty beyond its end.
std::string_view CharacterAt(const std::string& text, int position)
{
    std::size_t i = 0;
    for (int n = 0; i < text.size(); ++n) {
        std::size_t length = SequenceLength(static_cast<unsigned char>(text[i]));
        // A sequence cut off at the end of the text yields just the bytes that are there.
        if (i + length > text.size())
            length = text.size() - i;
        if (n == position)
            return std::string_view(text).substr(i, length);
        i += length;
    }
    return {};
}

}  // namespace

std::string qx::ComposeDateText(const int* items, int count, const CTimeRecord& r,
                                const DateNames& names)
{
    std::string text;
    if (!items || count <= 0)
        return text;
    text.reserve(static_cast<std::size_t>(count) + 2);

    // Days and months count from 1, list entries from 0. Weekday 0 takes the seventh entry and
    // weekday 1 the first. The double modulo keeps a negative year within 0 to 99; 1987 picks
    // entry 87.
    const std::string* selected[4] = {
        SelectName(names.lists[kDayNames], r.day - 1),
        SelectName(names.lists[kWeekdayNames], r.weekday == 0 ? 6 : r.weekday - 1),
        SelectName(names.lists[kMonthNames], r.month - 1),
        SelectName(names.lists[kYearNames], ((r.year % 100) + 100) % 100),
    };
    int positions[4] = {0, 0, 0, 0};
    // The stored day counts from 0: 244 becomes 245, which items 20, 19 and 18 show as 2, 4 and 5.
    const int doy = r.dayOfYear + 1;
    // Hours 0 and 12 both show as 12, hour 15 as 3.
    const int hour12 = (r.hour % 12 == 0) ? 12 : r.hour % 12;

    for (int n = 0; n < count; ++n) {
        const int item = items[n];
        int kind = -1;
        for (int k = 0; k < 4; ++k)
            if (item == kDateNameItem[k])
                kind = k;
        if (kind >= 0) {
            if (selected[kind])
                text.append(CharacterAt(*selected[kind], positions[kind]));
            // The position advances even without a selected name or past its last character, so a
            // short name leaves its remaining items empty. With width 3 the fourth item shows the
            // first character again.
            if (++positions[kind] >= names.widths[kind])
                positions[kind] = 0;
            continue;
        }
        switch (item) {
        case 0: text += Digit(r.day); break;
        case 1: text += Tens(r.day); break;
        // A zero tens digit is left out: day 7 adds nothing here, day 17 adds '1'.
        case 2: if (r.day / 10 != 0) text += Tens(r.day); break;
        case 4: text += Digit(r.week); break;
        case 5: text += Tens(r.week); break;
        case 6: if (r.week / 10 != 0) text += Tens(r.week); break;
        case 7: text += Digit(r.weekday == 0 ? 7 : r.weekday); break;
        case 9: text += Digit(r.month); break;
        case 10: text += Tens(r.month); break;
        case 11: if (r.month / 10 != 0) text += Tens(r.month); break;
        case 13: text += Digit(r.year); break;
        case 14: text += Tens(r.year % 100); break;
        case 15: text += r.year < 2000 ? '9' : '0'; break;
        case 16: text += r.year < 2000 ? '1' : '2'; break;
        case 18: text += Digit(doy); break;
        case 19: text += Tens(doy % 100); break;
        case 20: text += Digit(doy / 100); break;
        case 21: text += Digit(r.second); break;
        case 22: text += Tens(r.second); break;
        case 23: if (r.second / 10 != 0) text += Tens(r.second); break;
        case 24: text += Digit(r.minute); break;
        case 25: text += Tens(r.minute); break;
        case 26: if (r.minute / 10 != 0) text += Tens(r.minute); break;
        case 27: text += Digit(r.hour); break;
        case 28: text += Tens(r.hour); break;
        case 29: if (r.hour / 10 != 0) text += Tens(r.hour); break;
        case 30: text += Digit(hour12); break;
        case 31: text += Tens(hour12); break;
        case 32: if (hour12 >= 10) text += Tens(hour12); break;
        case 33: text += r.hour < 12 ? "am" : "pm"; break;
        case 34: text += '.'; break;
        case 35: text += ' '; break;
        case 36: text += '-'; break;
        case 37: text += '/'; break;
        case 38: text += ':'; break;
        // Adds nothing, while an unknown code adds a space.
        case kDateEndOfName: break;
        default: text += ' '; break;
        }
    }
    return text;
}
