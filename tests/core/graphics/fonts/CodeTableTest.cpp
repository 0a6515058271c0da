/*
 * Checks how lists of character codes travel between text files, the process-wide code table and
 * tables owned by the caller. The tests compare sets of codes: one helper turns a table into a
 * set, another parses a written file without using the reader under test, so a reader and writer
 * that share a mistake can't hide it. The fixture gives each test its own data folder and an empty
 * process table, because both are global state that would otherwise carry over. Return values are
 * checked next to the contents, since a read reports the codes taken from the file and not the
 * number selected afterwards.
 */
#include "core/graphics/fonts/CodeTable.h"
#include "core/persist/PathHelpers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

using Codes = std::set<std::uint32_t>;

// Any non-zero entry counts as selected, so comparisons depend on which codes are set and not on
// the stored value. The table must have kCodeTableSize entries.
Codes Selected(const std::int32_t* table)
{
    Codes codes;
    for (int c = 0; c < qx::kCodeTableSize; ++c)
        if (table[c] != 0)
            codes.insert(static_cast<std::uint32_t>(c));
    return codes;
}

// Both ends are included: CodeSpan(0x20, 0x7E) holds 95 codes. A first above last gives an empty
// set.
Codes CodeSpan(std::uint32_t first, std::uint32_t last)
{
    Codes codes;
    for (std::uint32_t c = first; c <= last; ++c)
        codes.insert(c);
    return codes;
}

Codes Join(Codes a, const Codes& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// The codes a file lists, read independently of the reader under test: every
// line must be "%04x" ended by CR LF.
Codes FileCodes(const std::string& path)
{
    const std::string text = qx::test::ReadAll(path);
    Codes codes;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            // This failure doesn't stop the test, so the loop has to be left here: without a line
            // end there is no next position to go on from.
            ADD_FAILURE() << "line without CR LF at " << pos;
            break;
        }
        const std::string line = text.substr(pos, end - pos);
        // Four digits is the minimum width of "%04x", not a maximum, hence the lower bound.
        EXPECT_GE(line.size(), 4u) << line;
        EXPECT_EQ(line.find_first_not_of("0123456789abcdef"), std::string::npos) << line;
        codes.insert(static_cast<std::uint32_t>(std::stoul(line, nullptr, 16)));
        pos = end + 2;
    }
    return codes;
}

class CodeTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default table path depends on the data root, so this keeps default files inside the
        // temporary folder.
        qx::SetDataRoot(m_dir.file("data"));
        ClearCodeTable();
    }
    void TearDown() override
    {
        qx::SetDataRoot("");
        ClearCodeTable();
    }
    std::string DefaultPath() const { return m_dir.file("data") + "/temp/_system.ccl"; }

    qx::test::TempDir m_dir;
};

TEST_F(CodeTableTest, DefaultTableIsBasicLatinInCrLfLines)
{
    std::string path;
    ASSERT_EQ(WriteDefaultCodeTable(path), 0);
    EXPECT_EQ(path, DefaultPath());

    std::string expected;
    for (int c = 0x20; c <= 0x7e; ++c) {
        const char* hex = "0123456789abcdef";
        // The high and low four bits each pick a digit: 0x41 gives 4 and 1, so the line is "0041".
        expected += std::string("00") + hex[c >> 4] + hex[c & 15] + "\r\n";
    }
    EXPECT_EQ(qx::test::ReadAll(path), expected);
    EXPECT_EQ(Selected(qx::GetCodeTable()), Codes{});  // writing leaves the table alone

    // The file's 95 codes are counted, yet the process table ends up with 0 to 127, because
    // reading into it also selects the first 128 codes.
    EXPECT_EQ(ReadDefaultCodeTable(), 95);
    EXPECT_EQ(Selected(qx::GetCodeTable()), CodeSpan(0, 127));
}

TEST_F(CodeTableTest, ReadingTakesHexLinesAndPassesOverTheRest)
{
    const std::string path = m_dir.file("t.ccl");
    for (const char* eol : {"\r\n", "\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
        const std::string e(eol);
        qx::test::WriteAll(path, "0x41" + e + "00e9" + e + "FFFF" + e + "zz" + e);
        // Emptied for each line-end style, so the LF pass can't succeed on codes left by the CR LF
        // pass.
        ClearCodeTable();
        // Only "0x41" and "00e9" count; FFFF lies past the last code of the table, 0xFFFE, and
        // "zz" has no hex digits.
        EXPECT_EQ(ReadCodeTableFile(path), 2);
        EXPECT_EQ(Selected(qx::GetCodeTable()), Join(CodeSpan(0, 127), {0xE9}));
    }
}

TEST_F(CodeTableTest, LineForms)
{
    struct Row {
        const char* text;
        Codes codes;
    };
    // "10041" guards against cutting to 16 bits, which would turn 0x10041 into 0x41. The byte
    // order mark row is split into two literals because the digits of "0041" would otherwise
    // continue the last hex escape.
    const Row rows[] = {
        {"0041", {0x41}},
        {"0X41", {0x41}},
        {"  \t41", {0x41}},
        {"41zz", {0x41}},
        {"41 42", {0x41}},
        {"fffe", {0xFFFE}},
        {"1", {1}},
        {"0", {}},
        {"0x", {}},
        {"", {}},
        {"-41", {}},
        {"ffff", {}},
        {"10041", {}},
        {"ffffffffffffffffffffffff41", {}},  // no wrap-around into the table
        {"\xEF\xBB\xBF" "0041", {}},
        {"41\r00e9\n\n\r\n7e", {0x41, 0xE9, 0x7E}},  // lone CR ends a line too; no final line end
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::vector<std::int32_t> table(qx::kCodeTableSize, 0);
        // No row repeats a code, so the count equals the size of the set. The parser adds no 0 to
        // 127 of its own, as the empty rows show.
        EXPECT_EQ(qx::ParseCodeTableText(row.text, table.data()), static_cast<int>(row.codes.size()));
        EXPECT_EQ(Selected(table.data()), row.codes);
    }
}

TEST_F(CodeTableTest, AddingARangeMergesWithTheFile)
{
    const std::string path = m_dir.file("t.ccl");
    qx::test::WriteAll(path, "0x41\r\n00e9\r\nFFFF\r\nzz\r\n");
    EXPECT_EQ(AddCodeRangeToCodeTable(path, 14), 0);  // Greek
    const Codes expected = Join(Join(CodeSpan(0, 127), {0xE9}), CodeSpan(0x370, 0x3FF));
    EXPECT_EQ(FileCodes(path), expected);
    EXPECT_EQ(Selected(qx::GetCodeTable()), expected);

    // Code 0 is in the file but never taken back from it.
    EXPECT_EQ(ReadCodeTableFile(path), static_cast<int>(expected.size()) - 1);
}

TEST_F(CodeTableTest, RangesAndTheirCodes)
{
    EXPECT_EQ(GetCodeRangeCount(), 215);
    ASSERT_NE(qx::GetCodeRange(214), nullptr);
    EXPECT_EQ(qx::GetCodeRange(215), nullptr);
    EXPECT_EQ(qx::GetCodeRange(-1), nullptr);
    EXPECT_STREQ(qx::GetCodeRange(5)->name, "Basic Latin");
    EXPECT_STREQ(qx::GetCodeRange(214)->name, "Supplementary Private Use Area-B");

    struct Row {
        int index;
        Codes codes;
    };
    const Row rows[] = {
        {4, {0}},          {6, {0x7F}},    {160, {0xFEFF}},        {166, {0xFFFE}},
        {167, {}},         {168, {}},      {214, {}},              {5, CodeSpan(0x20, 0x7E)},
        {0, CodeSpan(0, 0xFFFE)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        std::vector<std::int32_t> table(qx::kCodeTableSize, 0);
        // A valid index succeeds even if its range selects nothing, as with 167; only an index
        // outside the list is refused.
        EXPECT_TRUE(qx::SelectCodeRange(table.data(), row.index));
        EXPECT_EQ(Selected(table.data()), row.codes);
    }
    std::vector<std::int32_t> table(qx::kCodeTableSize, 0);
    EXPECT_FALSE(qx::SelectCodeRange(table.data(), 215));
}

TEST_F(CodeTableTest, CountsPerRange)
{
    std::vector<std::int32_t> table(qx::kCodeTableSize, 0);
    table['A'] = 1;
    // The filler -7 shows that ranges without a selected code are written as 0 and not skipped.
    std::vector<std::int32_t> counts(qx::kCodeRangeCount, -7);
    ASSERT_TRUE(CountCodesPerRange(table.data(), counts.data()));
    for (int r = 0; r < qx::kCodeRangeCount; ++r) {
        SCOPED_TRACE(r);
        // Ranges overlap, so the single code 0x41 is counted in four of them.
        EXPECT_EQ(counts[r], (r == 0 || r == 1 || r == 2 || r == 5) ? 1 : 0);
    }

    // Every code selected: each range counts its codes up to 0xFFFE.
    std::fill(table.begin(), table.end(), 1);
    ASSERT_TRUE(CountCodesPerRange(table.data(), counts.data()));
    for (int r = 0; r < qx::kCodeRangeCount; ++r) {
        SCOPED_TRACE(r);
        const qx::CodeRange* range = qx::GetCodeRange(r);
        // A range reaching past the table is cut at 0xFFFE, and one starting beyond it counts 0.
        // Range 0 gives 0xFFFE - 0 + 1 = 65535.
        const std::int64_t expected =
            range->first > 0xFFFE ? 0 : std::min<std::int64_t>(range->last, 0xFFFE) - range->first + 1;
        EXPECT_EQ(counts[r], expected);
    }
    EXPECT_FALSE(CountCodesPerRange(nullptr, counts.data()));
    EXPECT_FALSE(CountCodesPerRange(table.data(), nullptr));
}

TEST_F(CodeTableTest, RangeByName)
{
    struct Row {
        const char* name;
        Codes codes;
    };
    // Case is ignored, and an unknown or empty name falls back to Basic Latin. "Signature Mark" is
    // a known name without codes in the table, so it gives an empty file and not the fallback.
    const Row rows[] = {
        {"basic latin", CodeSpan(0x20, 0x7E)},
        {"BASIC LATIN", CodeSpan(0x20, 0x7E)},
        {"no such range", CodeSpan(0x20, 0x7E)},
        {"", CodeSpan(0x20, 0x7E)},
        {"gReek", CodeSpan(0x370, 0x3FF)},
        {"Dingbats", CodeSpan(0x2700, 0x27BF)},
        {"Signature Mark", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string path;
        EXPECT_EQ(WriteCodeTableByRangeName(path, row.name), 0);
        EXPECT_EQ(path, DefaultPath());
        EXPECT_EQ(FileCodes(path), row.codes);
    }
}

TEST_F(CodeTableTest, WritingARangeKeepsTheProcessTable)
{
    ResetCodeTable();
    const std::string path = m_dir.file("greek.ccl");
    EXPECT_EQ(WriteCodeTableRange(path, 14), 0);
    EXPECT_EQ(FileCodes(path), CodeSpan(0x370, 0x3FF));
    EXPECT_EQ(Selected(qx::GetCodeTable()), CodeSpan(0, 127));

    // Writing to the same path replaces the Greek codes; merging is left to
    // AddCodeRangeToCodeTable.
    EXPECT_EQ(WriteCodeTableFile(path), 0);
    EXPECT_EQ(FileCodes(path), CodeSpan(0, 127));
}

TEST_F(CodeTableTest, CallersTableIsAddedTo)
{
    const std::string path = m_dir.file("t.ccl");
    qx::test::WriteAll(path, "0041\n00e9\n");
    std::vector<std::int32_t> table(qx::kCodeTableSize, 0);
    table[0x3A9] = 1;
    // The result is 2 although three codes are selected afterwards: 0x3A9 was already in the table
    // and isn't counted.
    EXPECT_EQ(ReadCodeTableFileInto(path, table.data()), 2);
    EXPECT_EQ(Selected(table.data()), (Codes{0x41, 0xE9, 0x3A9}));

    const std::string out = m_dir.file("out.ccl");
    EXPECT_EQ(WriteCodeArrayFile(table.data(), out), 0);
    EXPECT_EQ(FileCodes(out), (Codes{0x41, 0xE9, 0x3A9}));

    std::string def;
    ASSERT_EQ(WriteDefaultCodeTable(def), 0);
    std::vector<std::int32_t> other(qx::kCodeTableSize, 0);
    EXPECT_EQ(ReadDefaultCodeTableInto(other.data()), 95);
    EXPECT_EQ(Selected(other.data()), CodeSpan(0x20, 0x7E));  // no reset for a caller's table
}

TEST_F(CodeTableTest, FailuresLeaveFileAndTableAsTheyWere)
{
    ResetCodeTable();
    std::vector<std::int32_t> table(qx::kCodeTableSize, 0);
    // The folder "none" doesn't exist, so this path can be neither read nor created.
    const std::string missing = m_dir.file("none/t.ccl");

    EXPECT_EQ(ReadCodeTableFile(missing), -1);
    EXPECT_EQ(ReadCodeTableFile(m_dir.path().string()), -1);  // a folder
    EXPECT_EQ(ReadCodeTableFile(""), -1);
    EXPECT_EQ(Selected(qx::GetCodeTable()), CodeSpan(0, 127));

    // The null table is reported as -2 even though the file is missing too, so the table is
    // checked first.
    EXPECT_EQ(ReadCodeTableFileInto(missing, nullptr), -2);
    EXPECT_EQ(ReadCodeTableFileInto(missing, table.data()), -1);
    EXPECT_EQ(WriteCodeArrayFile(nullptr, m_dir.file("x.ccl")), -1);
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("x.ccl")));
    EXPECT_EQ(WriteCodeArrayFile(table.data(), missing), -1);
    EXPECT_EQ(WriteCodeTableFile(missing), -1);
    EXPECT_EQ(WriteCodeTableRange(missing, 5), -1);
    EXPECT_EQ(AddCodeRangeToCodeTable(missing, 14), -1);

    // Without a temp folder there is no default path, and nothing is written.
    qx::test::WriteAll(m_dir.file("blocker"), "x");
    // The root is now a regular file, so no folder can be made below it. Starting with "old" shows
    // that a failed write clears the path.
    qx::SetDataRoot(m_dir.file("blocker"));
    std::string path = "old";
    EXPECT_EQ(WriteDefaultCodeTable(path), -1);
    EXPECT_EQ(path, "");
    EXPECT_EQ(CreateEmptyCodeTable(path), -1);
    EXPECT_EQ(ReadDefaultCodeTable(), -1);
    EXPECT_EQ(GetCodeTablePath(true), "");
}

TEST_F(CodeTableTest, PathWithDefaultAndEmptyTable)
{
    // With false the path is only named; with true a missing file is created with the default
    // codes.
    EXPECT_EQ(GetCodeTablePath(false), DefaultPath());
    EXPECT_FALSE(std::filesystem::exists(DefaultPath()));

    EXPECT_EQ(GetCodeTablePath(true), DefaultPath());
    EXPECT_EQ(FileCodes(DefaultPath()), CodeSpan(0x20, 0x7E));

    // An existing file, even an empty one, is kept.
    std::string path;
    // The file already holds 95 codes here, so this also shows that creating an empty table
    // discards existing contents.
    EXPECT_EQ(CreateEmptyCodeTable(path), 0);
    EXPECT_EQ(path, DefaultPath());
    EXPECT_EQ(qx::test::ReadAll(path), "");
    EXPECT_EQ(GetCodeTablePath(true), DefaultPath());
    EXPECT_EQ(qx::test::ReadAll(path), "");
    // An empty file is a successful read of 0 codes, not a failure, and still selects 0 to 127.
    EXPECT_EQ(ReadDefaultCodeTable(), 0);
    EXPECT_EQ(Selected(qx::GetCodeTable()), CodeSpan(0, 127));
}

}  // namespace
