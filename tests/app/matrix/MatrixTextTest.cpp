/*
 * Checks the text that a matrix component writes: its frame, the block of cell sections, the
 * enclosing transform and the form used for groups. The fixture builds one 3 x 3 matrix per test
 * and sets the global locale first, so each test runs under both locales. Expected strings are put
 * together from the same pieces the writer emits, which makes blank lines and separators part of
 * the check.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/diagram/Node.h"
#include "tests/app/matrix/MatrixTestSupport.h"

using qx::diagram::Xform;

namespace {

const char* const kFill =
    "FillParam(SQUARE,NORMAL,YES,NO,100.000000, 1000.000000, 500.000000, 0.000000, 1, 45.000000, NO, YES, NO)";

// The blank line is where the content would stand: the writer puts a line break after the content
// even when there is none.
std::string EmptyCell(int flag, int cell)
{
    return "MatrixCell(" + std::to_string(flag) + "," + std::to_string(cell) + ")\n\nEndMatrixCell\n";
}

class MatrixText : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // Set before the matrix is built, so that text made by RebuildTemplate is already
        // formatted under the tested locale.
        std::setlocale(LC_ALL, GetParam());
        // 19 x 38 mm in units of 1/10000 mm. Across, 3 cells of 5 and 4 spaces of 1 give 19;
        // upwards, 3 cells of 10 and 4 spaces of 2 give 38.
        matrix.InitFromRectangle(0, 0, 190000, 380000);
        matrix.RebuildTemplate();
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }

    CGraphMatrixComponent matrix;
};

const char* const kStatement =
    "Matrix(3,3,5.000,10.000,1.000,2.000,1.000,2.000,0,0,190000,380000,0,0.000,0.000,0,0,0.000,0.000,1,3,22)\n";

TEST_P(MatrixText, FrameTextAndBlockOfAnEmptyMatrix)
{
    const std::string frame = std::string(kFill) + "Rect(0.000,0.000:19.000:38.000:0)\nTransMatrix()\n";
    EXPECT_EQ(matrix.Text().GetFrameText(), frame);
    EXPECT_EQ(matrix.GetTemplateText(), frame);

    std::string block = kStatement;
    for (int i = 0; i < 9; ++i)
        block += EmptyCell(1, i);
    block += "Matrix()\n";
    const std::string text = matrix.GetTransMatrixText(Xform{});
    EXPECT_EQ(text, "TransMatrix(1.00000,0.00000,0.00000,1.00000,0.00000,0.00000)\n\n" + block + "TransMatrix()");
    // Asking for the full text must leave the stored template as it was.
    EXPECT_EQ(matrix.GetTemplateText(), frame);
}

TEST_P(MatrixText, SectionsFollowTheMarkingOrderAndTheFlags)
{
    matrix.SetMarkingOrder(0x1A);
    // Flags are kept by place in the marking order, not by cell number, so the order is set first
    // and the cell is translated. Cell 7 has place 7 here, while cell 3 would have place 5.
    matrix.GetMatrixProperties()->SetCellFlag(matrix.GetMarkingPosition(7), 0);
    std::vector<CGraphMatrixComponent::CellList> cells(9);
    auto rect = qx::test::MatrixRect(1, 0, 0, 10000, 10000);
    rect->UpdateTemplate();
    // Taken before the rectangle is moved into the list, since the pointer is empty afterwards.
    const std::string rectText = rect->GetTransMatrixText(rect->GetLocalXform()) + "\n";
    cells[7].push_back(std::move(rect));
    matrix.TakeCellContents(std::move(cells));

    std::string expected = "Matrix(3,3,5.000,10.000,1.000,2.000,1.000,2.000,0,0,190000,380000,0,0.000,0.000,0,0,"
                           "0.000,0.000,1,3,26)\n";
    // Order 0x1A runs back and forth: the first row forwards, the second backwards as 5, 4, 3, and
    // the third forwards again.
    for (int cell : {0, 1, 2, 5, 4, 3, 6})
        expected += EmptyCell(1, cell);
    expected += "MatrixCell(0,7)\n" + rectText + "\nEndMatrixCell\n";
    expected += EmptyCell(1, 8);
    expected += "Matrix()\n";
    EXPECT_EQ(matrix.Text().GetMatrixBlock(), expected);

    // The open cell is written empty: its content is in the editor meanwhile.
    ASSERT_TRUE(matrix.SetActiveCell(7));
    matrix.BeginCellEdit();
    const std::string open = matrix.Text().GetMatrixBlock();
    // An open cell lacks even the blank line that an empty cell has, so the two forms can be told
    // apart.
    EXPECT_NE(open.find("MatrixCell(0,7)\nEndMatrixCell\n"), std::string::npos);
    EXPECT_EQ(open.find(rectText), std::string::npos);
}

TEST_P(MatrixText, UidStartsTheStatement)
{
    matrix.m_strUid = "u1";
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins this way.
    EXPECT_EQ(matrix.Text().GetMatrixBlock().rfind("Matrix(uid=\"u1\",3,3,", 0), 0u);
    const std::string text = matrix.GetTransMatrixText(Xform::Translation(20000, 0));
    EXPECT_EQ(text.rfind("TransMatrix(1.00000,0.00000,0.00000,1.00000,20000.00000,0.00000)\n\nMatrix(uid=\"u1\",", 0),
              0u);
}

// A group's move is rounded to whole units as a component's; one that rounds to nothing, or
// a turn's entry a hair below zero, is written without a sign: read back, "-0.00000" is
// written "0.00000", so a second store would differ from the first.
TEST_P(MatrixText, GroupsAreWrappedInTheirTransform)
{
    // Halves round away from zero: -0.5 becomes -1 and 2.5 becomes 3. The half turn is given as
    // 1800 tenths of a degree; its sine is not exactly zero in floating point, which is how a
    // negative zero could arise.
    struct Case {
        Xform transform;
        const char* statement;
    } cases[] = {
        {Xform::Translation(5, 7), "TransMatrix(1.00000,0.00000,0.00000,1.00000,5.00000,7.00000)"},
        {Xform::Translation(-0.3, -0.49), "TransMatrix(1.00000,0.00000,0.00000,1.00000,0.00000,0.00000)"},
        {Xform::Translation(-0.5, 2.5), "TransMatrix(1.00000,0.00000,0.00000,1.00000,-1.00000,3.00000)"},
        {Xform::Rotation(1800, 0, 0), "TransMatrix(-1.00000,0.00000,0.00000,-1.00000,0.00000,0.00000)"},
    };
    for (const Case& c : cases) {
        qx::diagram::GroupNode group;
        group.InsertChild(qx::test::MatrixRect(1, 0, 0, 10000, 10000));
        group.InsertChild(qx::test::MatrixRect(1, 20000, 0, 30000, 10000));
        group.SetTransform(c.transform);
        std::string text;
        CMatrixText::AppendComponentText(group, text);
        EXPECT_EQ(text.substr(0, text.find('\n')), c.statement);
        EXPECT_EQ(text.rfind(std::string(c.statement) + "\nGROUP\nTransMatrix(", 0), 0u) << text;
        EXPECT_TRUE(text.ends_with("END_GROUP\nTransMatrix()\n"));
    }
}

// The comma separates fields in these statements, so a decimal comma from the German locale would
// split one number into two.
INSTANTIATE_TEST_SUITE_P(Locales, MatrixText, ::testing::Values("C", "de_DE.UTF-8"));

}  // namespace
