/*
 * Feeds small hand-made files to CMorcel::Import and checks the counters, the extents and the flat
 * polyline array it fills. Such a file is a run of 5-byte records: an opcode, then x and y as
 * signed 16-bit little-endian numbers in units of 0.0028125. The fixture writes the bytes to a new
 * file and a test imports it by name. One test lets CMCLOutDC produce the bytes, so that writer
 * and reader are held to the same format.
 */
#include "tools/mclreader/CMorcel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <vector>

#include "core/devices/CMCLOutDC.h"
#include "tests/support/TestSupport.h"

namespace {

using qx::test::TempDir;
using qx::test::WriteAll;

// Takes ints so that zeros and values above 127, such as 0xE8, can be listed; a plain string
// literal would stop at the first zero.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values)
        bytes += static_cast<char>(v);
    return bytes;
}

// Copies the array so that it can be compared by value. For each polyline it holds the number of
// lines, then one more point than that, as x and y.
std::vector<float> Array(const CMorcel& m)
{
    return std::vector<float>(m.m_pPolygons, m.m_pPolygons + m.m_nPolygonValues);
}

// Move to 0,0, then a relative line of 1000,0 (0xE8 + 3 * 256), then the end record 0x4C.
const std::string kFirst = Bytes({1, 0, 0, 0, 0, 4, 0xE8, 3, 0, 0, 0x4C, 0, 0, 0, 0});

class CMorcelTest : public ::testing::Test {
protected:
    std::string Write(const std::string& bytes)
    {
        const std::string path = m_dir.file("f" + std::to_string(m_count++) + ".mcl");
        WriteAll(path, bytes);
        return path;
    }

    TempDir m_dir;
    int m_count = 0;
};

TEST_F(CMorcelTest, ALineFileGivesCountersExtentsAndOnePolyline)
{
    CMorcel m;
    ASSERT_EQ(m.Import(Write(kFirst).c_str()), 0);
    // The size counts one unit more than the distance: a line of 1000 units gives 1001, and a flat
    // drawing is still one unit high.
    EXPECT_EQ(m.m_fWidth, 1001 * 0.0028125f);
    EXPECT_NE(m.m_fWidth, 2.8153125f) << "the product in single precision, not the decimal";
    EXPECT_EQ(m.m_fHeight, 0.0028125f);
    EXPECT_EQ(m.m_fBoxRight, 2.8125f);
    EXPECT_EQ(m.m_fBoxTop, 0.0f);
    EXPECT_EQ(m.m_fBoxWidth, m.m_fWidth);
    EXPECT_EQ(m.m_fMinX, 0.0f);
    EXPECT_EQ(m.m_fMaxX, 2.8125f);
    EXPECT_EQ(Array(m), (std::vector<float>{1, 0, 0, 2.8125f, 0}));
    EXPECT_EQ(m.m_nPolygons, 1);
    EXPECT_EQ(m.m_nMoveAbs, 1);
    EXPECT_EQ(m.m_nLineRel, 1);
    EXPECT_EQ(m.m_nEnd, 1);
    EXPECT_EQ(m.m_nMoveRel + m.m_nLineAbs + m.m_nUnknown + m.m_nPenSelect, 0);
    EXPECT_EQ(m.m_nRecords, 3);
    EXPECT_EQ(m.m_nFileSize, 15);
}

TEST_F(CMorcelTest, RecordShapesTable)
{
    struct Row {
        const char* what;
        std::string bytes;
        std::vector<float> array;
        float minX;
        float maxX;
        int unknown;
    };
    // Points are stored relative to the smallest x of the lines: a line from 0 to -1000 has minX
    // -2.8125, so it starts at 2.8125 and ends at 0. Moves alone do not widen the extents, which
    // then read 90000 and -90000, and the array is a lone 0.
    const std::vector<Row> rows = {
        {"signed little-endian operands, a line before any move", Bytes({3, 0x18, 0xFC, 0, 0}),
         {1, 2.8125f, 0, 0, 0}, -2.8125f, 0, 0},
        {"moves only", Bytes({1, 5, 0, 5, 0, 2, 1, 0, 1, 0}), {0}, 90000.0f, -90000.0f, 0},
        {"two moves in a row, pen select inside a polyline",
         Bytes({1, 0, 0, 0, 0, 2, 10, 0, 0, 0, 4, 10, 0, 0, 0, 5, 1, 0, 0, 0, 4, 0, 0, 10, 0}),
         {2, 0, 0, 10 * 0.0028125f, 0, 10 * 0.0028125f, 10 * 0.0028125f}, 10 * 0.0028125f, 20 * 0.0028125f, 0},
        {"opcode 77 is skipped", Bytes({77, 1, 2, 3, 4, 4, 4, 0, 0, 0}), {1, 0, 0, 4 * 0.0028125f, 0}, 0,
         4 * 0.0028125f, 1},
        {"a move ends a polyline",
         Bytes({4, 1, 0, 0, 0, 2, 1, 0, 0, 0, 4, 1, 0, 0, 0}),
         {1, 0, 0, 0.0028125f, 0, 1, 2 * 0.0028125f, 0, 3 * 0.0028125f, 0}, 0, 3 * 0.0028125f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CMorcel m;
        ASSERT_EQ(m.Import(Write(row.bytes).c_str()), 0);
        EXPECT_EQ(Array(m), row.array);
        EXPECT_EQ(m.m_fMinX, row.minX);
        EXPECT_EQ(m.m_fMaxX, row.maxX);
        EXPECT_EQ(m.m_nUnknown, row.unknown);
        EXPECT_EQ(m.m_nRecords, static_cast<int>(row.bytes.size() / 5));
    }
}

TEST_F(CMorcelTest, AShortTailIsIgnoredAndNothingIsReadPastTheFile)
{
    CMorcel m;
    // Opcode 4 with 0x7FFF would be a line of 32767 units, but three bytes make no record; the
    // file size still counts them.
    ASSERT_EQ(m.Import(Write(kFirst + "\x04\xff\x7f").c_str()), 0);
    EXPECT_EQ(m.m_nRecords, 3);
    EXPECT_EQ(m.m_nFileSize, 18);
    EXPECT_EQ(Array(m), (std::vector<float>{1, 0, 0, 2.8125f, 0}));
}

TEST_F(CMorcelTest, FailuresGiveTheirCodes)
{
    CMorcel m;
    EXPECT_EQ(m.Import(""), -8000);
    EXPECT_EQ(m.Import(nullptr), -8000);
    EXPECT_EQ(m.Import(m_dir.file("missing.mcl").c_str()), -7000 - ENOENT);
    EXPECT_LT(m.Import(m_dir.path().c_str()), -7000) << "a folder opens but has no size or bytes";
    CMorcel empty;
    EXPECT_EQ(empty.Import(), -1);
}

TEST_F(CMorcelTest, ClearedObjectsReadTheStoredNameAgainAndCopiesAreDeep)
{
    std::string name = Write(kFirst);
    CMorcel m;
    ASSERT_EQ(m.Import(name.c_str()), 0);
    name.assign(name.size(), 'x');  // the caller's text may go away
    // Clearing drops the results but keeps the name, so Import without an argument can read the
    // file again.
    m.ClearMembers();
    EXPECT_EQ(m.m_pPolygons, nullptr);
    EXPECT_EQ(m.m_nRecords, 0);
    EXPECT_EQ(m.m_fWidth, 0.0f);
    ASSERT_EQ(m.Import(), 0);
    EXPECT_EQ(m.m_nRecords, 3);
    ASSERT_EQ(m.Import(), 0) << "a second import into the same object frees the first array";

    CMorcel copy;
    copy = m;
    CMorcel second(copy);
    EXPECT_NE(copy.m_pPolygons, m.m_pPolygons);
    EXPECT_EQ(Array(copy), Array(m));
    EXPECT_EQ(Array(second), Array(m));
    EXPECT_STREQ(copy.m_pszFileName, m.m_pszFileName);
    // A copy that shared the array would lose it here.
    m.ClearMembers();
    EXPECT_EQ(Array(copy), (std::vector<float>{1, 0, 0, 2.8125f, 0}));
}

TEST_F(CMorcelTest, ReadsWhatTheExportDeviceWrites)
{
    std::ostringstream out;
    {
        CMCLOutDC dc(&out);
        dc.Begin();
        dc.MoveTo(0, 0, 3);
        // 40000 is above 32767, the limit of a signed 16-bit operand, so the device splits this
        // line into three records. With one for the next line and one for the second polyline that
        // makes the five counted below.
        dc.LineTo(40000, 0);
        dc.LineTo(40000, -1000);
        dc.MoveTo(50000, 50000, 2);
        dc.LineTo(50000, 60000);
        dc.End();
    }
    CMorcel m;
    ASSERT_EQ(m.Import(Write(out.str()).c_str()), 0);
    EXPECT_EQ(m.m_nPolygons, 2);
    EXPECT_EQ(m.m_nEnd, 1);
    EXPECT_EQ(m.m_fMinY, -1000 * 0.0028125f);
    EXPECT_EQ(m.m_fMaxX, 50000 * 0.0028125f);
    EXPECT_EQ(m.m_fMaxY, 60000 * 0.0028125f);
    ASSERT_GE(m.m_nPolygonValues, 1);
    EXPECT_EQ(m.m_pPolygons[0], 4.0f) << "the 40 mm line came as three records";
    EXPECT_EQ(m.m_nLineRel, 5);
}

TEST(MorcelLibraryTest, AboutAndChecks)
{
    EXPECT_STREQ(CMorcel::About(), "Morcel DLL V1.3.2");
    EXPECT_EQ(fnMorcel(), 42);
    EXPECT_EQ(nMorcel, 0);
}

}  // namespace
