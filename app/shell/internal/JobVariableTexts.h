#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The texts of the job panel's variables and placement, without windows or controls: how a
// stored date or time offset is shown, the value texts the panel writes, the pieces of the
// remote variable lists and the "JobPosition" text. Numbers in the C locale's form.
namespace qx::shell::jobtext {

// Editor units of a date offset (index in the unit box) and of a time offset.
enum DateUnit { kDays = 0, kWeeks = 1, kMonths = 2, kYears = 3 };
enum TimeUnit { kSeconds = 0, kMinutes = 1, kHours = 2 };

// A stored offset as the editor shows it: the unit's index and the amount.
struct ShownAmount {
    int unit = 0;
    int amount = 0;
};
// The stored value ("%4d" six times: seconds, minutes, hours, days, months, years). A value
// that does not read shows as 0 days (0 hours).
ShownAmount ShowDateOffset(const std::string& value);
ShownAmount ShowTimeOffset(const std::string& value);

// The value text for the edited amount and unit ("DateOffset: 14 days"; weeks go as seven
// times the days). False when the amount is no number or lies outside what a job takes;
// text is then left empty.
bool DateOffsetValue(const std::string& amountText, int unit, std::string& text);
// The same for a time offset ("TimeOffset: 5 min"); with check false the range is not
// tested.
bool TimeOffsetValue(const std::string& amountText, int unit, bool check, std::string& text);

// The integer in front of a text (leading blanks, a sign, digits), as the C library's atoi
// reads it; 0 when none.
int LeadingInt(std::string_view text);

// The piece of a variable in the remote list ":Type:name:..."; false for a type the list
// does not carry (a logo).
bool VariableListPiece(const std::string& type, const std::string& name, const std::string& value,
                       std::string& piece);

// Reads the pieces of a remote variable list: ':' separates, empty pieces are skipped.
class ListReader {
public:
    explicit ListReader(std::string_view text) : m_text(text) {}
    // The next non-empty piece; false at the end.
    bool Next(std::string& piece);
    // The next n bytes as they are (':' included), right after the separator that ended the
    // last piece; false when fewer remain.
    bool Take(std::size_t n, std::string& bytes);

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// What parsing a remote variable list asks of its caller.
struct ListParseHooks {
    // Pads a serial value for the named variable; false when it cannot.
    std::function<bool(const std::string& name, std::string& value)> padSerial;
    // The named variable's type; none when the job has no variable of that name.
    std::function<std::optional<std::string>(const std::string& name)> typeOf;
    // Adds the entry to the list that is written; false when refused.
    std::function<bool(const std::string& type, const std::string& name, const std::string& value)> insert;
};
// Parses "Type:name:..." entries (no count in front) and hands each on; remote result codes:
// 0 all taken (also for an empty text), 1 malformed or refused, 14 a variable of another type,
// 15 no variable of that name. Entries before a failing one have been handed on.
int ParseVariableListText(std::string_view text, const ListParseHooks& hooks);

// A job's placement: x and y in 1/10000 mm, rotation in degrees, the scale factors.
struct Placement {
    std::int32_t x = 0;
    std::int32_t y = 0;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};
// "x=%d,y=%d,r=%f,sx=%f,sy=%f" as the C scanner reads it; false unless all five values are
// read (placement unchanged).
bool ReadPlacement(std::string_view text, Placement& placement);
// "x=%d,y=%d,r=%g,sx=%g,sy=%g".
std::string PlacementText(const Placement& placement);

}  // namespace qx::shell::jobtext
