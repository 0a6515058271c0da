#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CPerDatabase;
class CSysMessage;

// The message catalogue: texts in "DE", "EN", "IT", "FR", "ES", "DA", "NL", "PT"
// by (language, group, code), held by the CSysMessage entry "Message"/"Error" of
// the process-wide database. The texts come from a data file compiled into the
// program (core/model/data/messages.txt, format described there).
//
// Catalogue texts are database content, restorable from files: caller data is put
// in by our own substitution, never by using a text as a printf format.

namespace qx {

// The languages every catalogue entry has.
constexpr const char* kMessageLanguages[8] = {"DE", "EN", "IT", "FR", "ES", "DA", "NL", "PT"};

// Puts the caller's data text into a catalogue text: the first "%s" or "%d" takes the
// data (none: nothing), any later one is dropped, "%%" is '%', everything else -
// "%n", "%x", a lone '%' - stays as it is.
std::string FormatMessageText(std::string_view text, const char* data);

// The catalogue text of (language, group, code) with the data put in; none when the
// catalogue lacks the language, the group or the code.
std::optional<std::string> FormatSysMessage(const CSysMessage& catalogue, std::string_view language,
                                            std::string_view group, std::string_view code, const char* data);
std::optional<std::string> FormatSysMessage(const CSysMessage& catalogue, std::string_view language,
                                            std::string_view group, int32_t code, const char* data);
// The same in the language of the catalogue's database (see GetDatabaseLanguage).
std::optional<std::string> FormatSysMessage(const CSysMessage& catalogue, std::string_view owner, int32_t code,
                                            const char* data);

// The text of the CTextString "Config"/"Language" (blanks trimmed); "EN" when the
// database or the entry is missing or empty.
std::string GetDatabaseLanguage(const CPerDatabase* database);


// The compiled-in data file.
std::string_view GetBuiltInMessageText();

// Adds the entries of a catalogue data file to the record. False (with a line
// number and reason in error) for a malformed file; nothing is added then.
bool LoadMessageCatalogue(CSysMessage& catalogue, std::string_view text, std::string* error = nullptr);

// Start-up: registers the model's classes (all thirteen) and puts a CSysMessage holding the
// built-in catalogue under "Message"/"Error" of the database, replacing what was
// there. False when the built-in file does not read (a build fault).
bool InstallMessageCatalogue(CPerDatabase& database);
// The same for Database::GetDefault().
bool InstallMessageCatalogue();

}  // namespace qx
