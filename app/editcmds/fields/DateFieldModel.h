#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/graphics/fields/CDateOffset.h"

class CDate;

// The widget-free side of the date and time dialogs: their format tables, the template
// expression they write, and how a field is built from their choices and read back.
namespace qx::editcmds {

// One set of own identifiers (names for days, weekdays, months or years).
struct IdentifierSet {
    std::string kind;         // "dn", "xn", "mn", "yn"
    std::string name;         // shown in the format lists
    std::string identifiers;  // each identifier followed by ':'
    std::string statement;    // the "Setday(...)" line put before the expression
};

// The rows of the four kinds, in the order day, weekday, month, year.
inline constexpr std::array<const char*, 4> kIdentifierKinds = {"dn", "xn", "mn", "yn"};
// The row of a kind (0 to 3); -1 for another text.
int IdentifierKindRow(std::string_view kind);
// The item code of the kind (3, 8, 12, 17); 0 for another text.
int IdentifierKindCode(std::string_view kind);
// The greatest byte length of the identifiers ended by ':' (text after the last ':' does
// not count).
int IdentifierWidth(std::string_view identifiers);
// keyword + name + ":" + identifiers + "\")".
std::string IdentifierStatement(std::string_view keyword, std::string_view name, std::string_view identifiers);
// The four default sets (catalogue names and identifiers), with the editor's keywords.
std::vector<IdentifierSet> DefaultIdentifierSets();
// The keywords the identifiers dialog writes, by row.
inline constexpr std::array<const char*, 4> kEditedSetKeywords = {"Setday(\"", "SetWday(\"", "Setmonth(\"",
                                                                  "Setyear(\""};
// The keywords of sets read back from a field, by row.
inline constexpr std::array<const char*, 4> kReadSetKeywords = {"Setday(\"", "SetWday(\"", "SetMonth(\"",
                                                                "SetYear(\""};

inline constexpr int kFormatCombos = 6;
using FormatIndices = std::array<int, kFormatCombos>;

// --- date ---------------------------------------------------------------------------------
inline constexpr int kDateFixedItems = 16;  // items of the catalogue list before the sets
inline constexpr int kDatePresetCount = 11;
const FormatIndices& DatePreset(int preset);

struct DateUnit {
    char letter;
    int min, max;
    int wordId;  // the unit's word in the range message
};
inline constexpr std::array<DateUnit, 4> kDateUnits = {{
    {'d', -999, 999, 16009},
    {'w', -142, 142, 16161},
    {'m', -12, 240, 16011},
    {'y', -20, 20, 16012},
}};

// What the date dialog's controls hold.
struct DateChoice {
    FormatIndices combos{};
    int offset = 0;
    int unit = 0;  // index into kDateUnits
    int dayChange = 0;
    std::string name;
    std::vector<IdentifierSet> sets;
};

// The statement lines of the sets, then "Date(" with the six tokens, the offset, day
// change and name.
std::string BuildDateExpression(const DateChoice& choice);
std::vector<int> DateItems(const DateChoice& choice);
CDateOffset DateOffsets(const DateChoice& choice);
// Writes the choice into the field (kind 'D', items, offsets, identifier sets).
void BuildDate(CDate& date, const DateChoice& choice);
// The choice a field shows (sets with the reading keywords); the preset whose indices
// match, if any. An item list that is empty leaves the choice as it is and gives none.
std::optional<int> ReadDate(const CDate& date, DateChoice& choice);
// "Dateoffset: <n> days|months|years" of the offsets, or empty.
std::string DateOffsetVariable(const CDateOffset& offsets);

// --- time ---------------------------------------------------------------------------------
inline constexpr int kTimePresetCount = 5;
const FormatIndices& TimePreset(int preset);
inline constexpr int kTimeOffsetMin = -99;
inline constexpr int kTimeOffsetMax = 999;
inline constexpr std::array<char, 3> kTimeUnitLetters = {'s', 'm', 'h'};

struct TimeChoice {
    FormatIndices combos{};
    int offset = 0;
    int unit = 0;  // 0 seconds, 1 minutes, 2 hours
    std::string name;
};
std::string BuildTimeExpression(const TimeChoice& choice);
std::vector<int> TimeItems(const TimeChoice& choice);
CDateOffset TimeOffsets(const TimeChoice& choice);
void BuildTime(CDate& time, const TimeChoice& choice);
// The choice of a field and its preset (the first that matches, else 0); nothing for an
// empty item list.
std::optional<int> ReadTime(const CDate& time, TimeChoice& choice);
// "TimeOffset: <n> hours|min|sec", or empty.
std::string TimeOffsetVariable(const CDateOffset& offsets);

}  // namespace qx::editcmds
