#include "app/configbase/correction/CCorrectionMatrixSet.h"

#include "core/devices/CLensCompensation.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using qx::test::ReadAll;
using qx::test::WriteAll;
namespace fs = std::filesystem;

// Every row of the table at one value. 524288 is the identity; 32768 + 8 moves every
// point by +1024 units (0.1024 mm) in x and y under the devices' interpolation.
std::string Morph(int value)
{
    std::string text = "<Morph><CLines>";
    for (int row = 0; row < 512; ++row)
        text += "<C>0 " + std::to_string(row * 16384) + " " + std::to_string(value) + " " + std::to_string(value) +
                "</C>";
    return text + "</CLines></Morph>";
}
const std::string kIdentity = Morph(524288);
const std::string kShifted = Morph(32768 + 8);

std::string Sampling(const std::string& attributes)
{
    return "<SamplingPoints><Grid " + attributes + "/></SamplingPoints>";
}

class CorrectionMatrixSetTest : public ::testing::Test {
protected:
    std::string Put(const std::string& name, const std::string& text)
    {
        WriteAll(dir.file(name), text);
        return dir.file(name);
    }
    bool Exists(const std::string& name) const { return fs::exists(dir.file(name)); }
    qx::test::TempDir dir;
    // The set's own table: the process's one, which the devices draw with, stays untouched.
    CLensCompensation lens;
    CCorrectionMatrixSet set{lens};
};

TEST_F(CorrectionMatrixSetTest, IdentityGridIsWrittenBesideTheFiles)
{
    ASSERT_TRUE(set.LoadFile(Put("Matrix.xml", kIdentity)));
    ASSERT_TRUE(set.LoadFile(Put("samplingpoints.xml", Sampling(R"(rows="3" columns="3" xmax="10" ymax="10")"))));
    EXPECT_EQ(set.GetSplitMode(), "column");
    EXPECT_EQ(set.GetOutputFolder(), dir.path().string());
    ASSERT_TRUE(set.Apply());
    EXPECT_EQ(ReadAll(dir.file("Coord_X.txt")), "-10.0000\t0.0000\t10.0000\t\n"
                                                     "-10.0000\t0.0000\t10.0000\t\n"
                                                     "-10.0000\t0.0000\t10.0000\t\n");
    // Split "column" counts rows from the bottom.
    EXPECT_EQ(ReadAll(dir.file("Coord_Y.txt")), "-10.0000\t-10.0000\t-10.0000\t\n"
                                                "0.0000\t0.0000\t0.0000\t\n"
                                                "10.0000\t10.0000\t10.0000\t\n");
}

TEST_F(CorrectionMatrixSetTest, SplitModeChoosesWhichPointsTheFirstMatrixCorrects)
{
    struct Case {
        const char* split;
        const char* coordX;
        const char* coordY;
    } cases[] = {
        {"column",
         "-10.0000\t-0.1024\t9.8976\t\n-10.0000\t-0.1024\t9.8976\t\n-10.0000\t-0.1024\t9.8976\t\n",
         "-10.0000\t-10.1024\t-10.1024\t\n0.0000\t-0.1024\t-0.1024\t\n10.0000\t9.8976\t9.8976\t\n"},
        {"ROW",
         "-10.0000\t0.0000\t10.0000\t\n-10.1024\t-0.1024\t9.8976\t\n-10.1024\t-0.1024\t9.8976\t\n",
         "10.0000\t10.0000\t10.0000\t\n-0.1024\t-0.1024\t-0.1024\t\n-10.1024\t-10.1024\t-10.1024\t\n"},
    };
    Put("Matrix1.xml", kIdentity);
    Put("Matrix2.xml", kShifted);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.split);
        CCorrectionMatrixSet local{lens};
        ASSERT_TRUE(local.LoadFile(dir.file("Matrix1.xml")));
        ASSERT_TRUE(local.LoadFile(dir.file("Matrix2.xml")));
        ASSERT_TRUE(local.LoadFile(Put("samplingpoints.xml", Sampling(std::string(R"(rows="3" columns="3" )") +
                                                                       R"(xmax="10" ymax="10" matrixsplit=")" +
                                                                       c.split + "\""))));
        ASSERT_TRUE(local.Apply());
        EXPECT_EQ(ReadAll(dir.file("Coord_X.txt")), c.coordX);
        EXPECT_EQ(ReadAll(dir.file("Coord_Y.txt")), c.coordY);
        EXPECT_FALSE(lens.IsIdentity()) << "the second matrix stays loaded";
        EXPECT_EQ(lens.GetTable()->front(), 32768 + 8);
    }
}

TEST_F(CorrectionMatrixSetTest, FileNamesAttributesAndFailuresFollowTheRules)
{
    EXPECT_TRUE(set.LoadFile(Put("MATRIX1.XML", kIdentity)));
    EXPECT_EQ(set.GetFirstMatrixPath(), dir.file("MATRIX1.XML"));
    EXPECT_EQ(set.GetSecondMatrixPath(), "");

    struct Split {
        const char* attribute;
        const char* mode;
    } splits[] = {{R"(matrixsplit="ROW")", "row"}, {R"(matrixsplit="rows")", "column"},
                  {R"(matrixsplit="Column")", "column"}, {"", "column"}};
    for (const Split& s : splits) {
        SCOPED_TRACE(s.attribute);
        ASSERT_TRUE(set.LoadFile(Put("SamplingPoints.xml", Sampling(std::string(R"(rows="4" )") + s.attribute))));
        EXPECT_EQ(set.GetSplitMode(), s.mode);
        EXPECT_EQ(set.GetRows(), 4);
    }
    // Missing attributes keep their values; white space before the element reads none.
    ASSERT_TRUE(set.LoadFile(Put("samplingpoints.xml",
                                 Sampling(R"(columns=" 5" xmax="2.5" ymax="1.25" headrotation="0.5")"))));
    EXPECT_EQ(set.GetRows(), 4);
    EXPECT_EQ(set.GetColumns(), 5);
    EXPECT_FLOAT_EQ(set.GetXMax(), 2.5f);
    EXPECT_FLOAT_EQ(set.GetYMax(), 1.25f);
    EXPECT_FLOAT_EQ(set.GetHeadRotation(), 0.5f);
    ASSERT_TRUE(set.LoadFile(Put("samplingpoints.xml", "<SamplingPoints>\n  <Grid rows=\"9\" columns=\"9\"/>"
                                                       "</SamplingPoints>")));
    EXPECT_EQ(set.GetRows(), 4);
    EXPECT_EQ(set.GetColumns(), 5);
    // Not XML: counted as read, nothing changes.
    ASSERT_TRUE(set.LoadFile(Put("samplingpoints.xml", "rows=7")));
    EXPECT_EQ(set.GetRows(), 4);

    for (const std::string& path : {dir.file("missing.xml"), Put("other.xml", kIdentity)}) {
        SCOPED_TRACE(path);
        set.LoadFile(Put("Matrix.xml", kIdentity));
        set.LoadFile(dir.file("samplingpoints.xml"));
        EXPECT_FALSE(set.LoadFile(path));
        EXPECT_EQ(set.GetFirstMatrixPath(), "");
        EXPECT_EQ(set.GetSecondMatrixPath(), "");
        EXPECT_EQ(set.GetSamplingPointsPath(), "");
        EXPECT_EQ(set.GetRows(), 4) << "the grid fields stay";
    }
}

TEST_F(CorrectionMatrixSetTest, CheckKeysLoadTheMatricesIntoTheTable)
{
    EXPECT_FALSE(set.LoadFirstMatrix());
    set.LoadFile(Put("Matrix1.xml", kShifted));
    EXPECT_TRUE(set.LoadFirstMatrix());
    EXPECT_FALSE(lens.IsIdentity());

    // No second matrix: "Matrix2.xml" of the current folder.
    Put("Matrix2.xml", kIdentity);
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    const bool loaded = set.LoadSecondMatrix();
    fs::current_path(before);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(set.GetSecondMatrixPath(), "Matrix2.xml");
    EXPECT_TRUE(lens.IsIdentity());
}

TEST_F(CorrectionMatrixSetTest, ApplyRefusesGridsItCannotDivideAndMissingMatrices)
{
    struct Case {
        const char* name;
        const char* sampling;
        bool withMatrix;
    } cases[] = {
        {"rows 1", R"(rows="1" columns="3" xmax="10" ymax="10")", true},
        {"columns 0", R"(rows="3" columns="0" xmax="10" ymax="10")", true},
        {"no sampling attributes", R"(xmax="10")", true},
        {"zero width", R"(rows="3" columns="3" xmax="0" ymax="10")", true},
        {"huge grid", R"(rows="3" columns="2000000000" xmax="10" ymax="10")", true},
        {"no matrix", R"(rows="3" columns="3" xmax="10" ymax="10")", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCorrectionMatrixSet local{lens};
        if (c.withMatrix) {
            ASSERT_TRUE(local.LoadFile(Put("Matrix.xml", kIdentity)));
        }
        ASSERT_TRUE(local.LoadFile(Put("samplingpoints.xml", Sampling(c.sampling))));
        EXPECT_FALSE(local.Apply());
        EXPECT_FALSE(Exists("Coord_X.txt"));
        EXPECT_FALSE(Exists("Coord_Y.txt"));
    }
}

TEST_F(CorrectionMatrixSetTest, AnOutputThatCannotBeWrittenIsAFailure)
{
    set.LoadFile(Put("Matrix.xml", kIdentity));
    set.LoadFile(Put("samplingpoints.xml", Sampling(R"(rows="2" columns="2" xmax="1" ymax="1")")));
    fs::create_directory(dir.file("Coord_X.txt"));  // a folder where the file should go
    EXPECT_FALSE(set.Apply());
}

}  // namespace
