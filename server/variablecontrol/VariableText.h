#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CPropertyMapList;

// The texts of job and global variables the variable control reads and writes:
// the value grammar ("DateOffset:14 days"), the 24-character stored form of
// offsets, the rendering of stored values, the "VNameListT:" list and the
// controller's change reports.
namespace qx::vartext {

inline constexpr std::string_view kInvalidFormat = "Invalid format of value";
inline constexpr std::string_view kOutOfRange = "value out of range";
inline constexpr std::string_view kDateUnitExpected = "<days|months|years> expected";
inline constexpr std::string_view kTimeUnitExpected = "<sec|min|hours> expected";

// A stored form, or the error text that says why there is none.
struct Parsed {
    std::string stored;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

// "<n> days|months|years" (n from -999 to 9999, any case, blanks before and
// between) to the stored form with the given hours.
Parsed ParseDateOffset(std::string_view text, int hours);
// "<n> sec|min|hours" (n from -999 to 9999) to the stored form.
Parsed ParseTimeOffset(std::string_view text);

// The hours field of a stored offset; none when the form does not read.
std::optional<int> StoredHours(std::string_view stored);

// The type word of a type letter ("D" "DateOffset" ... "C" "ShiftCode"); "unknown" else.
std::string_view TypeWord(char letter);
// Whether a type word is one a value may be set with (any case).
bool IsSettableType(std::string_view word);

// The value as GetValueW shows it ("DateOffset: 2 weeks", "Prompt:hi"), with
// "name:" after the type part when a name is given. None for a type letter
// other than D, T, P, S, L or a stored offset that does not read.
std::optional<std::string> Render(char letter, std::string_view value, std::string_view name = {});

// A "VNameGetVT:" reply after its status field, or a variable-list entry text:
// "<n>:<n characters><letter>...". None when a field is missing or n runs past the end.
struct RawValue {
    std::string value;
    char letter = 0;
};
std::optional<RawValue> ReadValueText(std::string_view text);

// Appends one map per entry of a "VNameListT:" text ("Name", "Type", "Value",
// "UserDate"). Each problem is appended to errors; false when the list could
// not be read to its end (the maps so far stay).
bool ReadList(std::string_view text, CPropertyMapList& list, std::vector<std::string>& errors);

// A change report ("D:a:1\n|T:b:2\n") with the type letters as words
// ("Date:a:1\n|Time:b:2\n|").
std::string RewriteChangeReport(std::string_view report);

}  // namespace qx::vartext
