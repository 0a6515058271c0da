#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The rules of the controller, program and service pages without their windows: the
// controller's answers read (bounded, whatever their length), the address checks, the
// zone, language and mode tables, and the program's language and resolution lists.

namespace qx::config {

// --- controller properties -------------------------------------------------------------------

// The time-zone list: the text's catalogue number and the code written.
struct TimeZoneRow {
    unsigned textId;
    const char* code;
};
inline constexpr std::array<TimeZoneRow, 7> kTimeZones{{{13320, "UTC"},
                                                        {13303, "Brazil/East"},
                                                        {13304, "EST"},
                                                        {13323, "Hongkong"},
                                                        {13305, "GMT"},
                                                        {13306, "MET"},
                                                        {13307, "EET"}}};
// The list index of a "TIMEZONE" entry ("cet" is Central Europe); 0 ("Keine") for a
// missing or unknown code.
int TimeZoneIndex(std::string_view code);
// The code written for a list index; "UTC" outside the list.
const char* TimeZoneCode(int index);

// The controller's languages: the text's catalogue number and the two-letter code.
struct ControllerLanguage {
    unsigned textId;
    const char* code;
};
inline constexpr std::array<ControllerLanguage, 8> kControllerLanguages{{{13309, "DE"},
                                                                          {13310, "EN"},
                                                                          {13312, "IT"},
                                                                          {13311, "FR"},
                                                                          {13313, "ES"},
                                                                          {13327, "DA"},
                                                                          {13315, "NL"},
                                                                          {13328, "PT"}}};
// The list index of a "LANGUAGE" entry; 0 for any other or no code.
int ControllerLanguageIndex(std::string_view code);
// The code written for a list index; "EN" outside the list.
const char* ControllerLanguageCode(int index);

using Address = std::array<int, 4>;
// "%d.%d.%d.%d": four numbers of 0 to 255 with dots between; none otherwise.
std::optional<Address> ParseAddress(std::string_view text);
std::string FormatAddress(const Address& address);
// Any address but 0.0.0.0.
bool IsValidIpAddress(const Address& address);
// Top bit of the first part set, lowest bit of the last clear, and ones followed only
// by zeros.
bool IsValidSubnetMask(const Address& address);

// The controller's clock as "GetDSTCustomTime:" answers it.
struct ClockReading {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool daylightSaving = false;
};
// Year, month, day, hour, minute, second, the daylight-saving flag and an optional
// validity flag (missing counts as valid), each followed by ':'. None when the answer is
// refused (validity 0), a number is out of range, or the date is no calendar date.
std::optional<ClockReading> ParseClockAnswer(std::string_view answer);
// "SetCustomTime:<y>:<m>:<d>:<h>:<min>:<s>:".
std::string SetCustomTimeCommand(int year, int month, int day, int hour, int minute, int second);

// The value of a counter or serial answer "<keyword><value>": the text after the keyword
// up to the first blank (of any length). None when the answer is empty, begins with '0'
// (the controller's refusal), lacks the keyword or carries no value.
std::optional<std::string> AnswerValue(std::string_view answer, std::string_view keyword);
// The value's leading whole number ("12ab" is 12, "ab" 0); none when it does not fit 64 bits.
std::optional<long long> LeadingNumber(std::string_view value);
// An operating-hours answer ("OTAbs:" in tenths of hours, "OTRel:" in seconds) divided
// into whole hours; none when the answer does not qualify.
std::optional<long long> OperatingHours(std::string_view answer, std::string_view keyword, long long divisor);
// The properties page's counter text: "<n> h" or "Error".
std::string OperatingHoursText(std::string_view answer, std::string_view keyword, long long divisor);
// An "OTReset:" answer that reports success.
bool IsResetAnswerAccepted(std::string_view answer);

// The delays' ranges on leaving the field.
inline constexpr double kMaxPowerChangeDelay = 2147.483647;
inline constexpr double kMaxPowerChangeTyping = 16;
bool IsPowerChangeDelayValid(double seconds);
bool IsStandbyDelayValid(long long seconds, long long maximum);

// The eleven "Config" filter entries, written "500" on every save.
inline constexpr std::array<const char*, 11> kFilterEntries{
    "FILTERAUX1",    "FILTERAUX2",     "FILTERDISABLE",  "FILTERENABLE",         "FILTERINDEX",
    "FILTERSPUR1",   "FILTERSPUR2",    "FILTERTRIGGER2", "FILTERTRIGGER3",       "FILTERTRIGGERMONITOR2",
    "FILTERTRIGGERMONITOR3"};
inline constexpr int kFilterValue = 500;

// --- program settings ---------------------------------------------------------------------------

struct ProgramLanguage {
    const char* code;
    const char* name;
    const char* locale;  // the language as Qt names its translations
};
inline constexpr std::array<ProgramLanguage, 29> kProgramLanguages{{
    {"DEU", "German", "de"},
    {"DAN", "Danish", "da"},
    {"ESP", "Spanish", "es"},
    {"ENG", "English", "en"},
    {"BRA", "Portuguese - Brazil", "pt_BR"},
    {"CHI", "Chinese", "zh_CN"},
    {"TW", "Chinese - Taiwan", "zh_TW"},
    {"FRA", "French", "fr"},
    {"ITA", "Italian", "it"},
    {"JAP", "Japanese", "ja"},
    {"KOR", "Korean", "ko"},
    {"NED", "Dutch", "nl"},
    {"POL", "Polish", "pl"},
    {"POR", "Portuguese", "pt_PT"},
    {"RUS", "Russian", "ru"},
    {"THA", "Thai", "th"},
    {"ARA", "Arabic Saudi Arabia", "ar_SA"},
    {"TUR", "Turkish", "tr"},
    {"SK", "Slovak", "sk"},
    {"SV", "Swedish", "sv"},
    {"NO", "Norwegian", "nb"},
    {"CZ", "Czech", "cs"},
    {"FIN", "Finnish", "fi"},
    {"LIT", "Lithuanian", "lt"},
    {"ROM", "Romanian", "ro"},
    {"VI", "Vietnamese", "vi"},
    {"BG", "Bulgarian", "bg"},
    {"HR", "Croatian", "hr"},
    {"HU", "Hungarian", "hu"},
}};

// Whether a file name is a language file "QXLG_???.lang" (any case).
bool IsLanguageFileName(std::string_view fileName);
// The language list from the language files' names: the name of each language that has a
// file, and always German, the program's own texts (in use without a file), sorted by name.
// (Rows for languages without a file would show as empty items; an empty list would hide the
// language in use.)
std::vector<std::string> BuildLanguageList(const std::vector<std::string>& languageFiles);
// The language a "ResourceDLL" text names (the code between its first '_' and first
// '.', any case); empty for a code not in the table.
std::string LanguageNameOfLibrary(std::string_view resourceDll);
// "QXLG_<code>.dll" for a name of the table; the name itself otherwise.
std::string LibraryOfLanguage(std::string_view name);
// The locale name of the language a "ResourceDLL" text names ("QXLG_DEU.dll" → "de");
// empty for a code not in the table.
std::string LocaleOfLibrary(std::string_view resourceDll);

// The resolution list: the work area's "%dx%d", then each of 1280x1024, 1152x864,
// 1024x768 and 800x600 that the work area exceeds in both directions.
std::vector<std::string> BuildResolutionList(int workWidth, int workHeight);
// "%ix%i"; 800 × 600 when the text does not give two numbers.
std::pair<int, int> ParseResolution(std::string_view text);
// "PC und Laser Modus" 0, "PC Modus" 1, "Laser Modus" 2 (by the mode texts given);
// -1 for another text.
int ModeOfText(std::string_view text, const std::array<std::string, 3>& modeTexts);

// --- service information -----------------------------------------------------------------------

inline constexpr const char* kNoValue = "- - - -";
inline constexpr const char* kDisconnected = "disconnected";
inline constexpr const char* kProgramVersion = "10.9";

// The six version fields of a "V:" answer: OS, SP, FPGA, FM (fourth and fifth joined by
// '-'), SW, FPGA; a leading "V" field and the one after it are dropped. Missing fields
// are "- - - -"; none for an empty answer.
std::optional<std::array<std::string, 6>> ParseVersionAnswer(std::string_view answer);
// The pump chamber's serial number from a "PCSer:" answer: "- - - -" when it does not
// qualify.
std::string PumpSerialText(std::string_view answer);

// The largest font height, from start towards zero, at which measure(height) fits into
// width × height pixels; none when no height fits.
std::optional<int> FitFontHeight(int start, int width, int height,
                                 const std::function<std::pair<int, int>(int)>& measure);

}  // namespace qx::config
