#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The code character table: which UTF-16 codes (0 to 0xFFFE) a font import takes.
// One table lives in the process; the font dialogs and the remote import command
// write the selection into "_system.ccl" in the temp folder and the imports read
// it back. The file holds one selected code per line, "%04x" with CR LF, in
// ascending order; reading accepts CR LF and LF alike.
//
// Tables are arrays of kCodeTableSize entries, one per code; non-zero means
// selected. Everything here runs on the user-interface thread; the process table
// has no lock.

namespace qx {

constexpr int kCodeTableSize = 65535;      // codes 0 .. 0xFFFE
constexpr int kCodeRangeCount = 215;
constexpr int kDefaultCodeRange = 5;       // Basic Latin
constexpr std::uint32_t kLastTableCode = 0xFFFE;

// A named code range; it holds first..last, both included. The ranges beyond the
// basic plane (first above 0xFFFF) select and count nothing.
struct CodeRange {
    const char* name;  // UTF-8
    std::uint32_t first;
    std::uint32_t last;
};

// The range of that index, or null outside 0 .. kCodeRangeCount - 1.
const CodeRange* GetCodeRange(int index);

// The process table (kCodeTableSize entries); it starts all clear.
std::int32_t* GetCodeTable();

// Marks every code of the range that fits the table; false for an unknown index.
bool SelectCodeRange(std::int32_t* table, int index);

// Selects the codes the lines of text name (see ReadCodeTableFile); the number
// of lines taken.
int ParseCodeTableText(std::string_view text, std::int32_t* table);

// "_system.ccl" in the temp folder; empty when the temp folder cannot be made.
std::string GetDefaultCodeTablePath();

}  // namespace qx

// Operations on the process table.

// Codes 0..127 selected, all others not.
void ResetCodeTable();
// No code selected.
void ClearCodeTable();
// ResetCodeTable, then every code the file lists; the number of codes taken from
// the file, or -1 (table unchanged) when it cannot be opened. Lines that are not
// a hexadecimal number in 1..0xFFFE ("0x" prefix allowed) are passed over.
int ReadCodeTableFile(const std::string& path);
// Creates or truncates the file with every selected code; 0, or -1 when it cannot
// be written.
int WriteCodeTableFile(const std::string& path);
// Reads the file, adds the range and writes the merged selection back, which the
// process table keeps; 0, or -1 when the file cannot be written.
int AddCodeRangeToCodeTable(const std::string& path, int rangeIndex);
// Writes a file holding exactly the codes of the range; the process table stays
// as it was. 0, or -1 when the file cannot be written.
int WriteCodeTableRange(const std::string& path, int rangeIndex);
// ReadCodeTableFile of the default path.
int ReadDefaultCodeTable();
// path = the default path, which gets the Basic Latin selection.
int WriteDefaultCodeTable(std::string& path);
// path = the default path, which gets the first range named so (ignoring ASCII
// case), or Basic Latin when no range has that name.
int WriteCodeTableByRangeName(std::string& path, std::string_view rangeName);
// path = the default path, created empty; 0, or -1 when it cannot be created.
int CreateEmptyCodeTable(std::string& path);
// The default path; with writeDefault, a missing or unreadable file gets the
// Basic Latin selection first.
std::string GetCodeTablePath(bool writeDefault);

// Operations on a caller's table of qx::kCodeTableSize entries.

// Selects every code the file lists, without clearing the table first; the number
// of codes taken, -2 without a table, -1 when the file cannot be opened.
int ReadCodeTableFileInto(const std::string& path, std::int32_t* table);
int ReadDefaultCodeTableInto(std::int32_t* table);
// Writes every selected code; 0, or -1 without a table or when the file cannot be
// written.
int WriteCodeArrayFile(const std::int32_t* table, const std::string& path);
// counts (qx::kCodeRangeCount entries): per range, how many of its codes the
// table selects. False without a table or counts.
bool CountCodesPerRange(const std::int32_t* table, std::int32_t* counts);
// The number of code ranges, 215.
int GetCodeRangeCount();
