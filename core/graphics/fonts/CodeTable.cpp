/*
 * Keeps sets of character codes as arrays of flags, one per code, and moves them to and from text
 * files with one hexadecimal code per line. Reading runs each byte through LineReader, which marks
 * codes in the array it was given; writing formats the whole array first and then puts the text
 * into the file. Some functions work on the shared array of GetCodeTable, others on one supplied
 * by the caller or built for the call. The default-file functions share one name in the temporary
 * directory, so a later write replaces an earlier one.
 */
#include "core/graphics/fonts/CodeTable.h"

#include "core/persist/AsciiChars.h"
#include "core/persist/PathHelpers.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Table = std::vector<std::int32_t>;

// Reads the lines of a code table file byte by byte, so that a file of any size
// or line length needs no more than the table itself.
class LineReader {
public:
    explicit LineReader(std::int32_t* table) : m_table(table) {}

    void Feed(std::string_view bytes)
    {
        for (char c : bytes)
            Put(c);
    }
    // Ends the last line (a file need not end with a line end); the lines taken.
    int Finish()
    {
        EndLine();
        return m_taken;
    }

private:
    // For the line "0x41 A" the 0 leads to Zero, the x to Digits, 4 and 1 build 0x41, and the
    // space leads to Done, which skips the rest. A line whose first non-blank character is no hex
    // digit goes to Done with nothing seen and so selects nothing.
    enum class Phase { Leading, Zero, Digits, Done };

    static int HexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    void Put(char c)
    {
        // CR LF ends the line twice; the second time m_seen is false, so nothing is counted again.
        // The phase outlives a Feed call, so a line may span two buffers.
        if (c == '\n' || c == '\r') {
            EndLine();
            return;
        }
        const int digit = HexValue(c);
        switch (m_phase) {
        case Phase::Leading:
            if (c == ' ' || c == '\t')
                return;
            if (c == '0') {
                m_phase = Phase::Zero;
                m_seen = true;
                return;
            }
            if (digit < 0) {
                m_phase = Phase::Done;
                return;
            }
            m_phase = Phase::Digits;
            Add(digit);
            return;
        case Phase::Zero:
            m_phase = Phase::Digits;
            if (c == 'x' || c == 'X')
                return;
            if (digit < 0)
                m_phase = Phase::Done;
            else
                Add(digit);
            return;
        case Phase::Digits:
            if (digit < 0)
                m_phase = Phase::Done;
            else
                Add(digit);
            return;
        case Phase::Done:
            return;
        }
    }

    void Add(int digit)
    {
        m_seen = true;
        // Anything past the table's last code is passed over; stop growing there.
        if (m_value <= qx::kLastTableCode)
            m_value = m_value * 16 + static_cast<std::uint32_t>(digit);
    }

    void EndLine()
    {
        // Code 0 is never marked from a file, and a code listed twice is counted twice though it
        // sets one flag.
        if (m_seen && m_value >= 1 && m_value <= qx::kLastTableCode) {
            m_table[m_value] = 1;
            ++m_taken;
        }
        m_phase = Phase::Leading;
        m_value = 0;
        m_seen = false;
    }

    std::int32_t* m_table;
    Phase m_phase = Phase::Leading;
    std::uint32_t m_value = 0;
    bool m_seen = false;
    int m_taken = 0;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Parses the file into table; -1 when it cannot be opened or read.
int ReadFileInto(const std::string& path, std::int32_t* table)
{
    if (path.empty())
        return -1;
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return -1;
    LineReader reader(table);
    char buffer[65536];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        reader.Feed(std::string_view(buffer, n));
        if (n < sizeof buffer)
            break;
    }
    // A short read ends the loop at the end of the file as well as on an error, and ferror tells
    // them apart. Codes parsed before the error are already in the table by then.
    if (std::ferror(file.get()))
        return -1;
    return reader.Finish();
}

// "%04x" CR LF for every selected code, in ascending order.
std::string FormatTable(const std::int32_t* table)
{
    std::string text;
    for (int code = 0; code < qx::kCodeTableSize; ++code) {
        if (table[code] == 0)
            continue;
        char digits[8];
        const auto end = std::to_chars(digits, digits + sizeof digits, code, 16).ptr;
        const auto length = static_cast<std::size_t>(end - digits);
        // Code 0x41 yields "41", so two zeros go in front to make "0041".
        text.append(length < 4 ? 4 - length : 0, '0');
        text.append(digits, length);
        text += "\r\n";
    }
    return text;
}

int WriteText(const std::string& path, std::string_view text)
{
    if (path.empty())
        return -1;
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return -1;
    // An empty text skips fwrite, as its data pointer may be null; opening with "wb" has already
    // emptied the file. After a failed write File closes the handle; otherwise release() hands it
    // to fclose, so it is closed once.
    const bool written = text.empty() || std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    // Closing flushes; a full disk shows here.
    return written && std::fclose(file.release()) == 0 ? 0 : -1;
}

Table RangeTable(int rangeIndex)
{
    Table table(qx::kCodeTableSize, 0);
    qx::SelectCodeRange(table.data(), rangeIndex);
    return table;
}

}  // namespace

namespace qx {

std::int32_t* GetCodeTable()
{
    static Table table(kCodeTableSize, 0);
    return table.data();
}

bool SelectCodeRange(std::int32_t* table, int index)
{
    const CodeRange* range = GetCodeRange(index);
    if (!range || !table)
        return false;
    // Marks are added to those the table has and none is cleared. The second limit keeps the
    // writes inside the table.
    for (std::uint32_t code = range->first; code <= range->last && code <= kLastTableCode; ++code)
        table[code] = 1;
    return true;
}

int ParseCodeTableText(std::string_view text, std::int32_t* table)
{
    LineReader reader(table);
    reader.Feed(text);
    return reader.Finish();
}

std::string GetDefaultCodeTablePath()
{
    std::string folder;
    if (!GetTempDirectory(folder) || folder.empty())
        return {};
    if (folder.back() != '/')
        folder += '/';
    return folder + "_system.ccl";
}

}  // namespace qx

void ResetCodeTable()
{
    std::int32_t* table = qx::GetCodeTable();
    std::fill(table, table + qx::kCodeTableSize, 0);
    std::fill(table, table + 128, 1);
}

void ClearCodeTable()
{
    std::int32_t* table = qx::GetCodeTable();
    std::fill(table, table + qx::kCodeTableSize, 0);
}

int ReadCodeTableFile(const std::string& path)
{
    // Read into a copy so that a file that cannot be read leaves the table as it was.
    Table table(qx::kCodeTableSize, 0);
    // The first 128 codes end up selected whatever the file lists; the returned count covers the
    // file's lines alone.
    std::fill(table.begin(), table.begin() + 128, 1);
    const int taken = ReadFileInto(path, table.data());
    if (taken >= 0)
        std::copy(table.begin(), table.end(), qx::GetCodeTable());
    return taken;
}

int WriteCodeTableFile(const std::string& path)
{
    return WriteText(path, FormatTable(qx::GetCodeTable()));
}

int AddCodeRangeToCodeTable(const std::string& path, int rangeIndex)
{
    // A file that cannot be read does not stop the call: the range is then added to the shared
    // table as it stands, and the write below can create the file.
    ReadCodeTableFile(path);
    qx::SelectCodeRange(qx::GetCodeTable(), rangeIndex);
    return WriteCodeTableFile(path);
}

int WriteCodeTableRange(const std::string& path, int rangeIndex)
{
    // An index without a range gives a table with no marks, and so an empty file.
    const Table table = RangeTable(rangeIndex);
    return WriteCodeArrayFile(table.data(), path);
}

int ReadDefaultCodeTable()
{
    return ReadCodeTableFile(qx::GetDefaultCodeTablePath());
}

int WriteDefaultCodeTable(std::string& path)
{
    path = qx::GetDefaultCodeTablePath();
    return WriteCodeTableRange(path, qx::kDefaultCodeRange);
}

int WriteCodeTableByRangeName(std::string& path, std::string_view rangeName)
{
    // A name that matches no row keeps this default; among equal names the lowest index wins.
    int index = qx::kDefaultCodeRange;
    for (int r = 0; r < qx::kCodeRangeCount; ++r) {
        if (qx::EqualsNoCase(qx::GetCodeRange(r)->name, rangeName)) {
            index = r;
            break;
        }
    }
    path = qx::GetDefaultCodeTablePath();
    return WriteCodeTableRange(path, index);
}

int CreateEmptyCodeTable(std::string& path)
{
    path = qx::GetDefaultCodeTablePath();
    return WriteText(path, {});
}

std::string GetCodeTablePath(bool writeDefault)
{
    std::string path = qx::GetDefaultCodeTablePath();
    if (writeDefault && !path.empty()) {
        File file(std::fopen(path.c_str(), "rb"));
        // A file that can be opened is left alone, whatever it holds; the path is returned even if
        // this write fails.
        if (!file)
            WriteCodeTableRange(path, qx::kDefaultCodeRange);
    }
    return path;
}

int ReadCodeTableFileInto(const std::string& path, std::int32_t* table)
{
    // The -2 tells a null table from a file that cannot be read, which gives -1. The table is not
    // cleared first, so marks add to its content.
    if (!table)
        return -2;
    return ReadFileInto(path, table);
}

int ReadDefaultCodeTableInto(std::int32_t* table)
{
    return ReadCodeTableFileInto(qx::GetDefaultCodeTablePath(), table);
}

int WriteCodeArrayFile(const std::int32_t* table, const std::string& path)
{
    if (!table)
        return -1;
    return WriteText(path, FormatTable(table));
}

bool CountCodesPerRange(const std::int32_t* table, std::int32_t* counts)
{
    if (!table || !counts)
        return false;
    // Selected codes below each code, so that every range is counted in one step.
    std::vector<std::int32_t> below(qx::kCodeTableSize + 1, 0);
    // With only 0x41 and 0x42 selected, below[0x7F] is 2 and below[0x20] is 0, so Basic Latin
    // (0x20 to 0x7E) counts 2. The extra last entry serves ranges that end at the table's last
    // code.
    for (int code = 0; code < qx::kCodeTableSize; ++code)
        below[code + 1] = below[code] + (table[code] != 0 ? 1 : 0);
    for (int r = 0; r < qx::kCodeRangeCount; ++r) {
        const qx::CodeRange* range = qx::GetCodeRange(r);
        // Without this test the first bound of such a range would be used as an index beyond the
        // codes of the table.
        if (range->first > qx::kLastTableCode) {
            counts[r] = 0;
            continue;
        }
        const std::uint32_t last = std::min(range->last, qx::kLastTableCode);
        counts[r] = below[last + 1] - below[range->first];
    }
    return true;
}

int GetCodeRangeCount()
{
    return qx::kCodeRangeCount;
}
