/*
 * Translates the list selections of the date and time dialogs into expression text and into the
 * item codes and offsets of a CDate, and reads a CDate back into selections. The token tables
 * drive both outputs: a selection is an index into them, giving a text for the expression and
 * codes for the field. The read rules are their inverse and must be kept in step with them. Dates
 * can also use identifier sets, whose list indices follow the fixed items. Reading expects a
 * choice with default offsets, since zero offsets are not copied into it.
 */
#include "app/editcmds/fields/DateFieldModel.h"

#include <algorithm>
#include <charconv>
#include <span>

#include "app/editcmds/fields/FieldDialogBase.h"
#include "app/ui/controls/ControlText.h"
#include "core/graphics/fields/CDate.h"
#include "core/persist/TextHelpers.h"

namespace qx::editcmds {

namespace {

// One list entry: `text` goes into the expression, `items` into the field's format. The entry's
// position in its table is the list index, so inserting one shifts the presets and the read rules
// too.
struct Token {
    const char* text;
    std::vector<int> items;
};

const std::vector<Token>& DateTokens()
{
    // Index 5, "yyyy", stands for the codes 16, 15, 14, 13. The build functions check an index
    // against kDateFixedItems and not against this table, so the table must have at least that
    // many entries.
    static const std::vector<Token> tokens = {
        {"", {}},          {"dd", {1, 0}},    {"d", {2, 0}}, {"mm", {10, 9}},       {"m", {11, 9}},
        {"yyyy", {16, 15, 14, 13}}, {"yy", {14, 13}}, {"y", {13}}, {"jul", {20, 19, 18}}, {"x", {7}},
        {"ww", {5, 4}},    {".", {34}},       {"/", {37}},   {"-", {36}},           {":", {38}},
        {" ", {35}},
    };
    return tokens;
}

const std::vector<Token>& TimeTokens()
{
    static const std::vector<Token> tokens = {
        {"", {}},          {"ss", {22, 21}}, {"s", {23, 21}}, {"mm", {25, 24}}, {"m", {26, 24}},
        {"hh", {28, 27}},  {"h", {29, 27}},  {"ha", {32, 30}}, {"a", {33}},     {".", {34}},
        {"/", {37}},       {"-", {36}},      {":", {38}},      {" ", {35}},
    };
    return tokens;
}

// Six list indices into DateTokens for each preset, unused places being 0. The first row is dd .
// mm . yy, the fifth mm / dd / yy, and the last two combine the day of "jul" or the "ww" entry
// with "y".
constexpr FormatIndices kDatePresets[kDatePresetCount] = {
    {1, 11, 3, 11, 6, 0},  {2, 11, 4, 11, 6, 0},  {1, 11, 3, 11, 5, 0}, {2, 11, 4, 11, 5, 0},
    {3, 12, 1, 12, 6, 0},  {4, 12, 2, 12, 6, 0},  {3, 12, 1, 12, 5, 0}, {4, 12, 2, 12, 5, 0},
    {8, 0, 0, 0, 0, 0},    {8, 7, 0, 0, 0, 0},    {10, 7, 0, 0, 0, 0},
};

// The same for TimeTokens: the third row, ha : mm : ss a, uses all six places, the second is hh :
// mm.
constexpr FormatIndices kTimePresets[kTimePresetCount] = {
    {5, 12, 3, 12, 1, 0}, {5, 12, 3, 0, 0, 0}, {7, 12, 3, 12, 1, 8}, {7, 12, 3, 8, 0, 0}, {7, 8, 0, 0, 0, 0},
};

// Reading an item list back: the code that starts a token, its list index and the codes it
// takes.
struct ReadRule {
    // The first code alone must identify the token, so no code starts two rules of a table.
    // `length` has to equal the token's number of codes: 16 begins "yyyy" and skips four; a
    // shorter step would read the 14 inside it as a separate "yy".
    int code, index, length;
};
constexpr ReadRule kDateReadRules[] = {
    {1, 1, 2},   {2, 2, 2},   {10, 3, 2},  {11, 4, 2},  {16, 5, 4},  {14, 6, 2},  {13, 7, 1},  {20, 8, 3},
    {7, 9, 1},   {5, 10, 2},  {34, 11, 1}, {37, 12, 1}, {36, 13, 1}, {38, 14, 1}, {35, 15, 1},
};
constexpr ReadRule kTimeReadRules[] = {
    {22, 1, 2}, {23, 2, 2},  {25, 3, 2},  {26, 4, 2},  {28, 5, 2},  {29, 6, 2},  {32, 7, 2},
    {33, 8, 1}, {34, 9, 1},  {37, 10, 1}, {36, 11, 1}, {38, 12, 1}, {35, 13, 1},
};
// Closes a set's run of repeated codes, so the reader can find where it ends whatever the width.
constexpr int kSetEnd = 39;

const ReadRule* FindRule(std::span<const ReadRule> rules, int code)
{
    for (const ReadRule& rule : rules)
        if (rule.code == code)
            return &rule;
    return nullptr;
}

void AppendInt(std::string& text, int value)
{
    text += IntText(value);
}

// The codes of one set in a format: its kind code once per width, then the end code.
void AppendSetItems(std::vector<int>& items, const IdentifierSet& set)
{
    const int code = IdentifierKindCode(set.kind);
    const int width = IdentifierWidth(set.identifiers);
    // Nothing is added for an unknown kind or a set without width, not even the end code. A
    // weekday set of width 2 adds 8, 8, 39.
    if (code == 0 || width == 0)
        return;
    items.insert(items.end(), static_cast<std::size_t>(width), code);
    items.push_back(kSetEnd);
}

}  // namespace

// The row number ties the parallel tables together: codes, keywords, text ids and CDate::GetNames
// all use 0 day, 1 weekday, 2 month, 3 year. An unknown kind gives -1.
int IdentifierKindRow(std::string_view kind)
{
    for (std::size_t row = 0; row < kIdentifierKinds.size(); ++row)
        if (kind == kIdentifierKinds[row])
            return static_cast<int>(row);
    return -1;
}

int IdentifierKindCode(std::string_view kind)
{
    // Indexed by kind row. ReadDate tests for the same four values, so a change here has to be
    // made there as well.
    constexpr int kCodes[] = {3, 8, 12, 17};
    const int row = IdentifierKindRow(kind);
    return row < 0 ? 0 : kCodes[row];
}

// Length in bytes of the longest identifier that is closed by a colon: "Mo:Tue:" gives max(2, 3) =
// 3. Text after the last colon does not count, so "A:BBB" gives 1, and a text without a colon
// gives 0.
int IdentifierWidth(std::string_view identifiers)
{
    int width = 0;
    std::size_t start = 0;
    for (std::size_t colon = identifiers.find(':'); colon != std::string_view::npos;
         colon = identifiers.find(':', start)) {
        width = std::max(width, static_cast<int>(colon - start));
        start = colon + 1;
    }
    return width;
}

std::string IdentifierStatement(std::string_view keyword, std::string_view name, std::string_view identifiers)
{
    // The closing quote and parenthesis are added here, so the keyword has to bring the opening
    // ones.
    std::string statement(keyword);
    statement.append(name).append(":").append(identifiers).append("\")");
    return statement;
}

std::vector<IdentifierSet> DefaultIdentifierSets()
{
    constexpr int kNames[] = {16225, 16240, 16241, 16242};
    constexpr int kIdentifiers[] = {16243, 16244, 16245, 16246};
    std::vector<IdentifierSet> sets;
    for (std::size_t row = 0; row < 4; ++row) {
        IdentifierSet set{
            kIdentifierKinds[row], qx::appui::LoadText(kNames[row]), qx::appui::LoadText(kIdentifiers[row]), {}};
        // Built last, as it repeats the name and identifiers. These sets take the edited keywords,
        // those ReadDate finds in a field take the read keywords.
        set.statement = IdentifierStatement(kEditedSetKeywords[row], set.name, set.identifiers);
        sets.push_back(std::move(set));
    }
    return sets;
}

const FormatIndices& DatePreset(int preset)
{
    // An index outside the table is clamped: -1, a list without selection, gives the first preset.
    return kDatePresets[std::clamp(preset, 0, kDatePresetCount - 1)];
}

const FormatIndices& TimePreset(int preset)
{
    return kTimePresets[std::clamp(preset, 0, kTimePresetCount - 1)];
}

std::string BuildDateExpression(const DateChoice& choice)
{
    std::string text;
    // The set statements come first, one per line, ahead of the Date(...) that refers to their
    // kinds.
    for (const IdentifierSet& set : choice.sets)
        text.append(set.statement).append("\n");
    text += "Date(";
    for (const int index : choice.combos) {
        // Indices from kDateFixedItems on select a set by position. An index that fits neither
        // range writes no text, but the bar below still follows.
        if (index >= 0 && index < kDateFixedItems)
            text += DateTokens()[static_cast<std::size_t>(index)].text;
        else if (index >= kDateFixedItems && index - kDateFixedItems < static_cast<int>(choice.sets.size()))
            text += choice.sets[static_cast<std::size_t>(index - kDateFixedItems)].kind;
        // Empty places get their bar too, so the position of each list is kept: the first preset
        // gives "Date(dd|.|mm|.|yy||".
        text += "|";
    }
    if (choice.offset != 0) {
        text += ",offset=";
        AppendInt(text, choice.offset);
        text += kDateUnits[static_cast<std::size_t>(std::clamp(choice.unit, 0, 3))].letter;
    }
    if (choice.dayChange != 0) {
        text += ",daychange=";
        AppendInt(text, choice.dayChange);
    }
    text += "," + QuotedFieldName(choice.name) + ")";
    return text;
}

// Joins the codes in list order; the first preset gives 1, 0, 34, 10, 9, 34, 14, 13. Unlike the
// expression, an empty place leaves no trace, so a gap between two selections is closed up when
// ReadDate reads the field back.
std::vector<int> DateItems(const DateChoice& choice)
{
    std::vector<int> items;
    for (const int index : choice.combos) {
        if (index >= 0 && index < kDateFixedItems) {
            const auto& codes = DateTokens()[static_cast<std::size_t>(index)].items;
            items.insert(items.end(), codes.begin(), codes.end());
        } else if (index >= kDateFixedItems && index - kDateFixedItems < static_cast<int>(choice.sets.size())) {
            AppendSetItems(items, choice.sets[static_cast<std::size_t>(index - kDateFixedItems)]);
        }
    }
    return items;
}

CDateOffset DateOffsets(const DateChoice& choice)
{
    CDateOffset offsets;
    if (choice.offset != 0) {
        switch (choice.unit) {
        case 0: offsets.days = choice.offset; break;
        // Weeks are stored as days: 3 weeks become 21 days, which ReadDate turns back into 3
        // weeks.
        case 1: offsets.days = choice.offset * 7; break;
        case 2: offsets.months = choice.offset; break;
        case 3: offsets.years = choice.offset; break;
        default: break;
        }
    }
    if (choice.dayChange != 0)
        offsets.hours = -choice.dayChange;
    return offsets;
}

void BuildDate(CDate& date, const DateChoice& choice)
{
    // An empty name does not erase the one the field already has.
    if (!choice.name.empty())
        date.SetName(choice.name.c_str());
    date.SetType('D');
    const std::vector<int> items = DateItems(choice);
    date.SetFormat(items.data(), static_cast<int>(items.size()), DateOffsets(choice));
    // Kinds the choice has no set of lose theirs.
    for (int row = 0; row < 4; ++row) {
        // An edited field may still carry sets that the choice no longer has; they are cleared
        // before the remaining ones are written.
        if (std::none_of(choice.sets.begin(), choice.sets.end(),
                         [row](const IdentifierSet& set) { return IdentifierKindRow(set.kind) == row; })) {
            switch (row) {
            case 0: date.SetDayFormat(nullptr, nullptr, 0); break;
            case 1: date.SetWeekdayFormat(nullptr, nullptr, 0); break;
            case 2: date.SetMonthFormat(nullptr, nullptr, 0); break;
            default: date.SetYearFormat(nullptr, nullptr, 0); break;
            }
        }
    }
    for (const IdentifierSet& set : choice.sets) {
        const std::vector<std::string> names = SplitTextToList(set.identifiers);
        // The same width decides how often AppendSetItems repeats the code, so run length and
        // identifier list agree.
        const int width = IdentifierWidth(set.identifiers);
        switch (IdentifierKindRow(set.kind)) {
        case 0: date.SetDayFormat(set.name.c_str(), &names, width); break;
        case 1: date.SetWeekdayFormat(set.name.c_str(), &names, width); break;
        case 2: date.SetMonthFormat(set.name.c_str(), &names, width); break;
        case 3: date.SetYearFormat(set.name.c_str(), &names, width); break;
        default: break;
        }
    }
}

std::optional<int> ReadDate(const CDate& date, DateChoice& choice)
{
    // Without items the choice stays untouched. The same empty result also comes back when the
    // format was read but matches no preset, so the caller cannot tell the two apart by it.
    const int count = date.GetItemCount();
    if (count == 0)
        return std::nullopt;
    constexpr int kKindNames[] = {16009, 16010, 16011, 16012};
    const char* listNames[] = {date.GetDayFormatName(), date.GetWeekdayFormatName(), date.GetMonthFormatName(),
                               date.GetYearFormatName()};
    choice.sets.clear();
    for (int row = 0; row < 4; ++row) {
        const std::vector<std::string>* identifiers = date.GetNames(row);
        if (!identifiers)
            continue;
        IdentifierSet set;
        // Every identifier gets a closing colon, the last one too, because IdentifierWidth ignores
        // text without one.
        for (const std::string& identifier : *identifiers)
            set.identifiers += identifier + ":";
        set.kind = kIdentifierKinds[static_cast<std::size_t>(row)];
        set.name = listNames[row] ? listNames[row] : qx::appui::LoadText(kKindNames[row]);
        set.statement = IdentifierStatement(kReadSetKeywords[static_cast<std::size_t>(row)], set.name, set.identifiers);
        choice.sets.push_back(std::move(set));
    }

    const int* items = date.GetItems();
    std::string signature;
    int at = 0;
    bool stopped = false;
    for (int& combo : choice.combos) {
        combo = 0;
        // Past the last code the remaining lists become 0 and still enter the signature, which
        // lets short formats match presets padded with zeros.
        if (stopped || at >= count) {
            stopped = true;
        } else if (items[at] == 3 || items[at] == 8 || items[at] == 12 || items[at] == 17) {
            // A set's run: the set of that kind; a run whose set the field lacks shows
            // nothing and is passed over.
            const int kind = items[at] == 3 ? 0 : items[at] == 8 ? 1 : items[at] == 12 ? 2 : 3;
            for (std::size_t k = 0; k < choice.sets.size(); ++k)
                if (IdentifierKindRow(choice.sets[k].kind) == kind)
                    combo = kDateFixedItems + static_cast<int>(k);
            while (at < count && items[at] != kSetEnd)
                ++at;
            // Steps over the end code, so the next list starts at the item after the run. A run
            // without an end code uses up the rest.
            if (at < count)
                ++at;
            // The signature gets no number for a set. It then has fewer than the six numbers of a
            // preset, so a format with a set run matches none.
            continue;
        } else if (const ReadRule* rule = FindRule(kDateReadRules, items[at])) {
            combo = rule->index;
            at += rule->length;
        } else {
            // An unknown code ends the reading, as its length is not known; this list and the
            // following ones show the empty item.
            stopped = true;
        }
        if (!signature.empty())
            signature += ",";
        AppendInt(signature, combo);
    }

    std::optional<int> preset;
    for (int p = 0; p < kDatePresetCount && !preset; ++p) {
        std::string presetSignature;
        for (const int index : kDatePresets[p]) {
            if (!presetSignature.empty())
                presetSignature += ",";
            AppendInt(presetSignature, index);
        }
        if (presetSignature == signature)
            preset = p;
    }

    const CDateOffset& offsets = date.GetOffsets();
    const int days = offsets.weeks * 7 + offsets.days;
    if (days != 0) {
        if (days % 7 != 0) {
            choice.unit = 0;
            choice.offset = offsets.days;
        } else {
            // A multiple of seven shows as weeks: 14 days become 2 weeks, even if they were
            // entered as days.
            choice.unit = 1;
            choice.offset = days / 7;
        }
    }
    // The choice holds one offset with one unit, so a later part replaces an earlier one: years
    // win over months, months over days.
    if (offsets.months != 0) {
        choice.unit = 2;
        choice.offset = offsets.months;
    }
    if (offsets.years != 0) {
        choice.unit = 3;
        choice.offset = offsets.years;
    }
    if (offsets.hours != 0)
        choice.dayChange = -offsets.hours;
    choice.name = date.GetName() ? date.GetName() : "";
    return preset;
}

std::string DateOffsetVariable(const CDateOffset& offsets)
{
    // Reports the first non-zero part, which is enough for what DateOffsets sets. An offset of 3
    // weeks reads "21 days"; the hours are left out because they hold the day change.
    if (offsets.days != 0)
        return "Dateoffset: " + IntText(offsets.days) + " days";
    if (offsets.months != 0)
        return "Dateoffset: " + IntText(offsets.months) + " months";
    if (offsets.years != 0)
        return "Dateoffset: " + IntText(offsets.years) + " years";
    return {};
}

// Works like the date text but without sets: the second preset gives "Time(hh|:|mm||||", followed
// by the offset, if not zero, and the quoted name.
std::string BuildTimeExpression(const TimeChoice& choice)
{
    std::string text = "Time(";
    for (const int index : choice.combos) {
        if (index >= 0 && index < static_cast<int>(TimeTokens().size()))
            text += TimeTokens()[static_cast<std::size_t>(index)].text;
        text += "|";
    }
    if (choice.offset != 0) {
        text += ",offset=";
        AppendInt(text, choice.offset);
        text += kTimeUnitLetters[static_cast<std::size_t>(std::clamp(choice.unit, 0, 2))];
    }
    text += "," + QuotedFieldName(choice.name) + ")";
    return text;
}

// The second preset gives 28, 27, 38, 25, 24. Empty places and indices outside the table add
// nothing.
std::vector<int> TimeItems(const TimeChoice& choice)
{
    std::vector<int> items;
    for (const int index : choice.combos) {
        if (index >= 0 && index < static_cast<int>(TimeTokens().size())) {
            const auto& codes = TimeTokens()[static_cast<std::size_t>(index)].items;
            items.insert(items.end(), codes.begin(), codes.end());
        }
    }
    return items;
}

// Units are stored as entered, with no carrying over: 90 minutes stay 90 minutes. Here hours are a
// real offset, not a day change as in DateOffsets.
CDateOffset TimeOffsets(const TimeChoice& choice)
{
    CDateOffset offsets;
    if (choice.offset != 0) {
        switch (choice.unit) {
        case 0: offsets.seconds = choice.offset; break;
        case 1: offsets.minutes = choice.offset; break;
        case 2: offsets.hours = choice.offset; break;
        default: break;
        }
    }
    return offsets;
}

void BuildTime(CDate& time, const TimeChoice& choice)
{
    if (!choice.name.empty())
        time.SetName(choice.name.c_str());
    // Dates and times share the class CDate; the type letter tells them apart.
    time.SetType('T');
    const std::vector<int> items = TimeItems(choice);
    time.SetFormat(items.data(), static_cast<int>(items.size()), TimeOffsets(choice));
}

std::optional<int> ReadTime(const CDate& time, TimeChoice& choice)
{
    const int count = time.GetItemCount();
    if (count == 0)
        return std::nullopt;
    const int* items = time.GetItems();
    int at = 0;
    bool stopped = false;
    for (int& combo : choice.combos) {
        combo = 0;
        if (stopped || at >= count) {
            // The same stepping as in ReadDate without set runs: 28, 27, 38 gives index 5 after
            // two codes, then 12, and zeros for the other lists.
            stopped = true;
        } else if (const ReadRule* rule = FindRule(kTimeReadRules, items[at])) {
            combo = rule->index;
            at += rule->length;
        } else {
            stopped = true;
        }
    }
    // Counting down makes the lowest matching preset win. With no match the result is 0, so unlike
    // ReadDate a format that was read always yields a preset number.
    int preset = 0;
    for (int p = kTimePresetCount - 1; p >= 0; --p)
        if (kTimePresets[p] == choice.combos)
            preset = p;
    const CDateOffset& offsets = time.GetOffsets();
    // Hours are tested last and win over minutes, minutes over seconds; TimeOffsetVariable keeps
    // the same priority by testing hours first.
    if (offsets.seconds != 0) {
        choice.unit = 0;
        choice.offset = offsets.seconds;
    }
    if (offsets.minutes != 0) {
        choice.unit = 1;
        choice.offset = offsets.minutes;
    }
    if (offsets.hours != 0) {
        choice.unit = 2;
        choice.offset = offsets.hours;
    }
    choice.name = time.GetName() ? time.GetName() : "";
    return preset;
}

std::string TimeOffsetVariable(const CDateOffset& offsets)
{
    if (offsets.hours != 0)
        return "TimeOffset: " + IntText(offsets.hours) + " hours";
    if (offsets.minutes != 0)
        return "TimeOffset: " + IntText(offsets.minutes) + " min";
    if (offsets.seconds != 0)
        return "TimeOffset: " + IntText(offsets.seconds) + " sec";
    // Without an offset the text is empty, and OnOK of the time dialog passes it on like that.
    return {};
}

}  // namespace qx::editcmds
