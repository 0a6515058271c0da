/*
 * Checks how a lens table is filled from a big-endian byte buffer and from XML text. The table has
 * 512 rows of 512 x/y pairs, 524288 integers in one flat vector. A C element holds a start column
 * and a row, both multiplied by 16384, followed by the pairs for that row. The fixture writes such
 * texts to a temporary directory and loads them into one lens object. A load that succeeds
 * replaces the whole table and sets the identity flag from its content; one that fails leaves both
 * alone.
 */
#include "core/devices/CLensCompensation.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Table = CLensCompensation::Table;
constexpr int32_t kId = CLensCompensation::kIdentityValue;

// A row takes 1024 integers, x at the even and y at the odd positions: row 1, column 2 has its x
// at index 1028.
int32_t X(const Table& t, int row, int column) { return t[static_cast<std::size_t>(row) * 1024 + 2 * column]; }
int32_t Y(const Table& t, int row, int column) { return t[static_cast<std::size_t>(row) * 1024 + 2 * column + 1]; }

bool RowIs(const Table& t, int row, int32_t value)
{
    return std::all_of(t.begin() + row * 1024, t.begin() + (row + 1) * 1024, [value](int32_t v) { return v == value; });
}

std::string Morph(const std::vector<std::string>& rows)
{
    std::string text = "<?xml version=\"1.0\"?>\n<Morph><CLines>";
    for (const std::string& row : rows)
        text += "<C>" + row + "</C>";
    return text + "</CLines></Morph>\n";
}

// Emits the highest byte first. Going through uint32_t keeps the bit pattern of negative values,
// so -2 becomes FF FF FF FE.
std::vector<unsigned char> NetworkOrder(const Table& values)
{
    std::vector<unsigned char> bytes;
    for (const int32_t v : values)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> shift));
    return bytes;
}

class LensLoadTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = dir.file(name);
        qx::test::WriteAll(path, text);
        return path;
    }
    qx::test::TempDir dir;
    CLensCompensation lens;
};

TEST_F(LensLoadTest, NetworkOrderTableIsConvertedAndFlagged)
{
    // The flag is false until a table exists; GetTable creates the identity table and with it sets
    // the flag.
    EXPECT_FALSE(lens.IsIdentity());
    EXPECT_EQ(lens.GetTable()->size(), 524288u);
    EXPECT_TRUE(lens.IsIdentity());

    Table values(CLensCompensation::kEntryCount, kId);
    std::vector<unsigned char> bytes = NetworkOrder(values);
    // The identity value 524288 is 0x00080000, so its second byte in network order is 8. This
    // checks the helper before the device code is judged by it.
    ASSERT_EQ(bytes[0], 0x00);
    ASSERT_EQ(bytes[1], 0x08);
    // Clears the flag first, so that a true flag afterwards must come from the converted entries.
    lens.LoadTable(Table(CLensCompensation::kEntryCount, 1));
    EXPECT_EQ(lens.SetTableNetworkOrder(bytes), 1);
    EXPECT_TRUE(lens.IsIdentity());

    values[777] = 0x01020304;
    values[778] = -2;
    bytes = NetworkOrder(values);
    EXPECT_EQ(lens.SetTableNetworkOrder(bytes), 1);
    EXPECT_FALSE(lens.IsIdentity());
    EXPECT_EQ((*lens.GetTable())[777], 0x01020304);
    EXPECT_EQ((*lens.GetTable())[778], -2);

    // A buffer of another size is no table: the last one stays.
    bytes.pop_back();
    EXPECT_EQ(lens.SetTableNetworkOrder(bytes), 0);
    EXPECT_EQ((*lens.GetTable())[777], 0x01020304);
}

TEST_F(LensLoadTest, OneRowFileFillsThatRowAndLeavesTheRestIdentity)
{
    const std::string path = Write("one.xml", Morph({"0 0 524288 524288"}));
    // Filled with 7 beforehand, so a row that the load failed to reset would show up.
    lens.LoadTable(Table(CLensCompensation::kEntryCount, 7));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(lens.Load(path));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Compensation File " + path + " loaded\n");
    const Table& t = *lens.GetTable();
    EXPECT_TRUE(std::all_of(t.begin(), t.end(), [](int32_t v) { return v == kId; }))
        << "row 0 all 524288, every row the file leaves out back to the identity";
    EXPECT_TRUE(lens.IsIdentity());
}

TEST_F(LensLoadTest, RowsFillLeadingAndTrailingColumnsWithTheirEndPairs)
{
    // 32768 / 16384 = 2 is the start column and 16384 / 16384 = 1 the row. The pair 11 12 belongs
    // to column 2 and also fills columns 0 and 1; the last pair 13 14 runs from column 3 to 511.
    const std::string path = Write("rows.xml", Morph({"32768 16384 11 12 13 14", "0 32768 1 2 3 4 5 6"}));
    ASSERT_TRUE(lens.Load(path));
    const Table& t = *lens.GetTable();
    struct Cell {
        int row, column;
        int32_t x, y;
    } cells[] = {
        {1, 0, 11, 12}, {1, 1, 11, 12}, {1, 2, 11, 12}, {1, 3, 13, 14},  {1, 4, 13, 14},
        {1, 511, 13, 14}, {2, 0, 1, 2},  {2, 1, 3, 4},   {2, 2, 5, 6},   {2, 511, 5, 6},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column);
        EXPECT_EQ(X(t, c.row, c.column), c.x);
        EXPECT_EQ(Y(t, c.row, c.column), c.y);
    }
    EXPECT_TRUE(RowIs(t, 0, kId));
    EXPECT_TRUE(RowIs(t, 3, kId));
    EXPECT_FALSE(lens.IsIdentity());
}

TEST_F(LensLoadTest, UnreadableFilesLeaveTableAndFlag)
{
    const std::string noLines = Write("nolines.xml", "<Morph><Other><C>0 0 1 2</C></Other></Morph>");
    const std::string notXml = Write("text.xml", "0 0 1 2\n");
    const std::string noRoot = Write("empty.xml", "");
    const std::string emptyLines = Write("emptylines.xml", "<Morph><CLines/></Morph>");
    for (const std::string& path : {noLines, notXml, noRoot, emptyLines, dir.file("missing.xml")}) {
        SCOPED_TRACE(path);
        Table before(CLensCompensation::kEntryCount, 3);
        lens.LoadTable(before);
        // Comparing the pointers proves that a failed load keeps the same table object, not merely
        // an equal one.
        const auto held = lens.GetTable();
        EXPECT_FALSE(lens.Load(path));
        EXPECT_EQ(lens.GetTable(), held);
        EXPECT_FALSE(lens.IsIdentity());
    }
    // The same with the identity flag set.
    lens.CreateIdentity();
    EXPECT_FALSE(lens.Load(noLines));
    EXPECT_TRUE(lens.IsIdentity());
}

TEST_F(LensLoadTest, RowsAndPointsOutsideTheTableAreNotWritten)
{
    // 600 pairs starting at column 0 of the last row. Column 511 takes the x value 100 + 511 =
    // 611, and the remaining 88 pairs have no place; written anyway, they would run past the end
    // of the vector.
    std::string wide = "0 " + std::to_string(511 * 16384);
    for (int i = 0; i < 600; ++i)
        wide += " " + std::to_string(100 + i) + " 9";
    const std::string path = Write("outside.xml", Morph({
                                                      "0 " + std::to_string(512 * 16384) + " 1 1",  // row 512
                                                      "0 -16384 2 2",                                // row -1
                                                      "0 2147483647 3 3",
                                                      std::to_string(511 * 16384) + " 0 4 5 6 7 8 9",
                                                      std::to_string(-2 * 16384) + " 16384 1 1 2 2 3 3",
                                                      std::to_string(600 * 16384) + " 32768 8 8",
                                                      wide,
                                                      "0 49152 x 1",  // not numbers
                                                      "0 65536 1",    // no pair
                                                  }));
    ASSERT_TRUE(lens.Load(path));
    const Table& t = *lens.GetTable();
    ASSERT_EQ(t.size(), 524288u);
    // Columns 0 to 510 are leading fill from the pair 4 5, which itself sits in column 511.
    EXPECT_EQ(X(t, 0, 510), 4);
    EXPECT_EQ(Y(t, 0, 511), 5) << "start column 511: only its first pair fits";
    // The start column is -2, so the pairs 1 1 and 2 2 fall on columns -2 and -1, and 3 3 lands in
    // column 0 and fills the rest.
    EXPECT_EQ(X(t, 1, 0), 3) << "points before column 0 dropped, the rest in place";
    EXPECT_EQ(X(t, 1, 1), 3);
    EXPECT_TRUE(RowIs(t, 2, 8)) << "a start past the row: all leading fill";
    EXPECT_EQ(X(t, 511, 0), 100);
    EXPECT_EQ(X(t, 511, 511), 611) << "points past column 511 dropped";
    EXPECT_TRUE(RowIs(t, 3, kId));
    EXPECT_TRUE(RowIs(t, 4, kId));
    EXPECT_TRUE(RowIs(t, 510, kId));
}

}  // namespace
