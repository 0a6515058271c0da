/*
 * Checks that changing a matrix's settings, counts, size or orientation moves and scales the frame
 * and the cell contents together. Most tests start from the grid built by Grid(), record the
 * content bounds, call one of the geometry setters and compare frame corners and per-cell moves
 * with figures worked out from the millimetre settings. Fields written straight into the
 * properties bypass the setters and move nothing, which the tests use to prepare a starting state.
 * The scaling tests also look at the pass value and flags that the geometry holds while it scales.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "tests/app/matrix/MatrixTestSupport.h"

using qx::diagram::IntPoint;
using qx::diagram::IntRect;
using qx::diagram::Node;
using qx::test::MatrixRect;
using CellList = CGraphMatrixComponent::CellList;

namespace {

// A rectangle that keeps its proportions (as codes do) and, when asked, records the
// matrix's scale pass at every scale.
class RigidRect : public CGraphRectComponent {
public:
    void ScaleAbout(double sx, double sy, qx::diagram::PointF about) override
    {
        // The pass is read before the base class scales, while the matrix is still in the middle
        // of its own scaling.
        if (watched != nullptr)
            passes.push_back(watched->Geometry().GetScalePass());
        CGraphRectComponent::ScaleAbout(sx, sy, about);
    }
    // Not owned. It must point at a matrix that outlives this rectangle, such as the one that
    // holds it.
    const CGraphMatrixComponent* watched = nullptr;
    std::vector<float> passes;

protected:
    int FreeScaleAnswer(bool) const override { return 0; }
};

// A 3 x 3 grid of 10 mm cells, 2 mm gaps and 1 mm margins from (0, 0); one 2 x 2 mm
// rectangle 1 mm inside the lower left of every cell.
std::unique_ptr<CGraphMatrixComponent> Grid(int reference = 0)
{
    auto m = std::make_unique<CGraphMatrixComponent>();
    m->InitFromRectangle(0, 0, 190000, 190000);
    CGraphMatrixProperties& s = *m->GetMatrixProperties();
    s.fCellWidth = s.fCellHeight = 10.0f;
    s.fOffsetCellToCellX = s.fOffsetCellToCellY = 2.0f;
    s.fOffsetCellToFrameX = s.fOffsetCellToFrameY = 1.0f;
    s.nReferencePoint = reference;
    // The width is 3 * 10 + 2 * 2 + 2 * 1 = 36 mm, or 360000 units. Frame and settings have to
    // agree, because later checks take this as the starting size.
    m->Geometry().SetFrameRectangle(0, 0, 360000, 360000);
    std::vector<CellList> cells(9);
    for (int i = 0; i < 9; ++i) {
        const auto r = m->GetCellRect(i);
        cells[static_cast<std::size_t>(i)].push_back(MatrixRect(1, r[0] + 10000, r[1] + 10000, r[0] + 30000, r[1] + 30000));
    }
    m->TakeCellContents(std::move(cells));
    return m;
}

std::vector<IntRect> ContentBounds(const CGraphMatrixComponent& m)
{
    std::vector<IntRect> out;
    // An empty cell yields a zero rectangle instead of being skipped, so the index in the result
    // stays the cell number.
    for (const auto& cell : m.GetCells())
        out.push_back(cell.empty() ? IntRect{} : cell[0]->GetBounds());
    return out;
}

// The move of each cell's first component, in x or y.
std::vector<int> Moves(const std::vector<IntRect>& before, const CGraphMatrixComponent& m, bool x)
{
    std::vector<int> out;
    const std::vector<IntRect> after = ContentBounds(m);
    // Stops at the shorter list, so after rows were added the result still covers just the cells
    // known before.
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        out.push_back(x ? after[i].left - before[i].left : after[i].top - before[i].top);
    return out;
}

// ------------------------------------------------------------------ settings

TEST(MatrixSetters, FrameMarginMovesFrameAndContentAboutTheReference)
{
    struct Case {
        int reference;
        IntPoint p0, p2;
        int move;
    };
    // A margin of 2 mm instead of 1 mm on both sides adds 20000. With reference 0 the left edge
    // stays and the content moves right by 10000; with 2 the right edge stays, the left goes to
    // -20000 and the content moves left by 10000.
    const Case cases[] = {{0, {0, 0}, {380000, 360000}, 10000}, {2, {-20000, 0}, {360000, 360000}, -10000}};
    for (const Case& c : cases) {
        auto m = Grid(c.reference);
        const auto before = ContentBounds(*m);
        m->Geometry().SetFrameOffsetX(2.0f);
        EXPECT_EQ(m->GetPoints()[0], c.p0) << c.reference;
        EXPECT_EQ(m->GetPoints()[2], c.p2) << c.reference;
        EXPECT_EQ(Moves(before, *m, true), std::vector<int>(9, c.move)) << c.reference;
        EXPECT_EQ(Moves(before, *m, false), std::vector<int>(9, 0));
        EXPECT_EQ(m->GetMatrixProperties()->fOffsetCellToFrameX, 2.0f);
    }
}

TEST(MatrixSetters, InterleaveShiftsAlternateRowsAndChangesSidesThroughZero)
{
    auto m = Grid();
    const auto before = ContentBounds(*m);
    m->Geometry().SetInterleaveX(2.0f);
    EXPECT_EQ(m->GetPoints()[2].x, 380000);
    // A positive value shifts the first and third rows by 2 mm, and the frame grows by that once.
    EXPECT_EQ(Moves(before, *m, true), (std::vector<int>{20000, 20000, 20000, 0, 0, 0, 20000, 20000, 20000}));
    m->Geometry().SetInterleaveX(-2.0f);
    EXPECT_EQ(m->GetPoints()[2].x, 380000);
    // The moves are measured from the first state, not from the previous step: now the middle row
    // is shifted right and the others are back, within the same frame width.
    EXPECT_EQ(Moves(before, *m, true), (std::vector<int>{0, 0, 0, 20000, 20000, 20000, 0, 0, 0}));
}

TEST(MatrixSetters, SettingsWithoutEffectAreOnlyStored)
{
    auto m = Grid();
    CGraphMatrixProperties& s = *m->GetMatrixProperties();
    // One group holds all three columns, so there is no second group for the vertical interleave
    // to alternate with.
    s.nGroupX = 3;
    const auto points = m->GetPoints();
    const auto before = ContentBounds(*m);
    m->Geometry().SetInterleaveY(3.0f);
    EXPECT_EQ(s.fInterleaveY, 3.0f);
    // With group size 0 there are no groups, so a gap between them has nowhere to act.
    s.nGroupX = 0;
    m->Geometry().SetGroupOffsetX(4.0f);
    EXPECT_EQ(s.fOffsetGroupX, 4.0f);
    EXPECT_EQ(m->GetPoints(), points);
    EXPECT_EQ(ContentBounds(*m), before);
}

TEST(MatrixSetters, GroupSizeAndGapMoveTheGroups)
{
    auto m = Grid();
    const auto before = ContentBounds(*m);
    m->Geometry().SetGroupOffsetY(0.0f);
    m->Geometry().SetGroupX(2);  // columns {0, 1}, {2}
    m->Geometry().SetGroupOffsetX(5.0f);
    EXPECT_EQ(m->GetPoints()[2].x, 360000 + 50000);
    EXPECT_EQ(Moves(before, *m, true), (std::vector<int>{0, 0, 50000, 0, 0, 50000, 0, 0, 50000}));
    // Without groups the gap drops out, and frame and content return to where they began.
    m->Geometry().SetGroupX(0);
    EXPECT_EQ(m->GetPoints()[2].x, 360000);
    EXPECT_EQ(Moves(before, *m, true), std::vector<int>(9, 0));
}

TEST(MatrixSetters, CellWidthScalesTheContentInsideItsCell)
{
    for (int degrees : {0, 30}) {
        auto m = Grid();
        auto rigid = std::make_unique<RigidRect>();
        const auto r4 = m->GetCellRect(4);
        rigid->SetRect(r4[0] + 10000, r4[1] + 10000, 20000, 20000);
        // Built in a lambda because the lists own their components and cannot be copied out of a
        // braced list; the rigid rectangle is moved in.
        std::vector<CellList> cells = [&] {
            std::vector<CellList> c(9);
            c[0].push_back(MatrixRect(1, 10000 + 10000, 250000, 10000 + 40000, 260000));
            c[4].push_back(std::move(rigid));
            return c;
        }();
        m->TakeCellContents(std::move(cells));
        if (degrees != 0)
            m->Rotate(degrees * 10, {0, 0});
        m->Geometry().SetCellWidth(20.0f, true);
        EXPECT_EQ(m->GetScaledRotation(false, false), degrees);
        // 1 mm from the cell edge becomes 2 mm; twice as wide, as high as before.
        const IntRect text = m->GetCells()[0][0]->GetBounds();
        // Bounds inside the matrix do not contain its rotation, so the same figures hold for 0 and
        // 30 degrees.
        EXPECT_EQ(text.left, 10000 + 20000) << degrees;
        EXPECT_EQ(text.right - text.left, 60000) << degrees;
        EXPECT_EQ(text.bottom - text.top, 10000) << degrees;
        // Cell 4 starts 1 + 20 + 2 mm from the left now; the rigid one doubles both ways.
        const IntRect code = m->GetCells()[4][0]->GetBounds();
        EXPECT_EQ(code.left, 230000 + 20000) << degrees;
        EXPECT_EQ(code.right - code.left, 40000) << degrees;
        EXPECT_EQ(code.bottom - code.top, 40000) << degrees;
    }
}

TEST(MatrixSetters, CellWidthScalesATwoDimensionalCodeBothWays)
{
    auto m = Grid();
    auto code = std::make_unique<CGraphBarcodeComponent>();
    code->GetSymbology()->SetCodeType(20);
    const auto r4 = m->GetCellRect(4);
    code->SetPoints({{r4[0] + 10000, r4[1] + 10000}, {r4[0] + 10000, r4[1] + 30000}, {r4[0] + 30000, r4[1] + 30000},
                     {r4[0] + 30000, r4[1] + 10000}});
    std::vector<CellList> cells(9);
    cells[4].push_back(std::move(code));
    m->TakeCellContents(std::move(cells));
    const IntRect before = m->GetCells()[4][0]->GetBounds();
    m->Geometry().SetCellWidth(20.0f, true);
    const IntRect after = m->GetCells()[4][0]->GetBounds();
    // Measured against the bounds before the change. Both sides double although only the cell
    // width did, since stretching one side would distort the code.
    EXPECT_EQ(after.right - after.left, 2 * (before.right - before.left));
    EXPECT_EQ(after.bottom - after.top, 2 * (before.bottom - before.top));
}

TEST(MatrixSetters, CellSizeFromZeroMovesNoContent)
{
    auto m = Grid();
    // From width 0 to 10 there is no scale factor, as it would divide by zero; the new width is
    // stored and the content left alone.
    m->GetMatrixProperties()->fCellWidth = 0.0f;
    const auto before = ContentBounds(*m);
    m->Geometry().SetCellWidth(10.0f, true);
    EXPECT_EQ(ContentBounds(*m), before);
    EXPECT_EQ(m->GetMatrixProperties()->fCellWidth, 10.0f);
}

// ------------------------------------------------------------------ geometry

TEST(MatrixGeometry, CellGapMovesColumnsByTheirIndex)
{
    auto m = Grid();
    m->GetMatrixProperties()->fOffsetCellToCellX = 12.5f;
    // Read instead of assumed, because the gap of 12.5 mm was written without adjusting the frame.
    const int right = m->GetPoints()[2].x;
    const auto before = ContentBounds(*m);
    m->Geometry().SetCellToCellOffsetX(15.0f);
    EXPECT_EQ(m->GetPoints()[2].x, right + 50000);
    // Column i moves by i times the change: 2.5 mm for column 1 and 5 mm for column 2, which is
    // also what the frame gains.
    EXPECT_EQ(Moves(before, *m, true), (std::vector<int>{0, 25000, 50000, 0, 25000, 50000, 0, 25000, 50000}));

    CGraphMatrixProperties& s = *m->GetMatrixProperties();
    s.nGroupX = 1;
    s.fOffsetGroupX = -20.0f;
    m->Geometry().SetCellToCellOffsetX(10.0f);
    // A negative group gap may cancel the cell gap but not exceed it: with the cell gap at 10 mm,
    // -20 is limited to -10.
    EXPECT_EQ(s.fOffsetGroupX, -10.0f);
    EXPECT_EQ(s.fOffsetCellToCellX, 10.0f);
}

TEST(MatrixGeometry, RowsAndColumnsComeAndGoWithTheirContent)
{
    auto m = Grid();
    m->Geometry().SetRowCount(4);
    ASSERT_EQ(m->GetCells().size(), 12u);
    EXPECT_TRUE(m->GetCells()[9].empty());
    m->Geometry().SetRowCount(2);
    ASSERT_EQ(m->GetCells().size(), 6u);
    m->Geometry().SetRowCount(4);
    ASSERT_EQ(m->GetCells().size(), 12u);
    // Content of removed rows is not remembered: the third row had rectangles, and it comes back
    // empty.
    for (std::size_t i = 6; i < 12; ++i)
        EXPECT_TRUE(m->GetCells()[i].empty()) << i;
    EXPECT_EQ(m->GetCells()[5].size(), 1u);

    const Node* second = m->GetCells()[4][0].get();
    m->Geometry().SetColumnCount(2);
    ASSERT_EQ(m->GetCells().size(), 8u);
    // The old cell 4 is row 1, column 1. With two columns its number is 1 * 2 + 1 = 3, and the
    // component itself moves there, not a copy.
    EXPECT_EQ(m->GetCells()[3][0].get(), second);
    EXPECT_EQ(m->GetMatrixProperties()->GetFlagColumns(), 2);
}

TEST(MatrixGeometry, ANewShiftedRowWidensTheFrameAndLeavesTheOthers)
{
    auto m = Grid(6);
    CGraphMatrixProperties& s = *m->GetMatrixProperties();
    m->Geometry().SetRowCount(2);
    s.nGroupY = 2;
    s.nGroupAlignmentY = 3;
    // With two rows in one group nothing is shifted yet, so the frame still fits. The third row
    // opens the second group and is the one set off by 3 mm.
    s.fInterleaveX = -3.0f;
    const int right = m->GetPoints()[2].x;
    const auto before = ContentBounds(*m);
    m->Geometry().SetRowCount(3);
    EXPECT_EQ(m->GetPoints()[2].x, right + 30000);
    const auto moves = Moves(before, *m, true);
    EXPECT_EQ(std::vector<int>(moves.begin(), moves.begin() + 6), std::vector<int>(6, 0));
    EXPECT_EQ(Moves(before, *m, false), std::vector<int>(6, 0));
}

TEST(MatrixGeometry, TotalWidthScalesRoundsAndMirrors)
{
    auto m = Grid();
    m->GetMatrixProperties()->fOffsetCellToCellX = 2.12345678f;
    // Asking for the width it already has still passes the gap through the rounding.
    m->Geometry().SetTotalWidth(m->GetTotalWidth(), 0, true);
    EXPECT_EQ(m->GetMatrixProperties()->fOffsetCellToCellX, CMatrixGeometry::RoundTo6(2.12345678f));

    auto g = Grid();
    const Node* first = g->GetCells()[0][0].get();
    const Node* third = g->GetCells()[2][0].get();
    // A negative width mirrors about the fixed left edge: the frame now runs from -360000 to 0,
    // and the first and third columns trade their components.
    g->Geometry().SetTotalWidth(-36.0f, 0, true);
    EXPECT_EQ(g->GetPoints()[0].x, -360000);
    EXPECT_EQ(g->GetPoints()[2].x, 0);
    EXPECT_EQ(g->GetCells()[2][0].get(), first);
    EXPECT_EQ(g->GetCells()[0][0].get(), third);
    // The rectangle 1 mm inside the lower left of cell 0 lies mirrored in cell 2, 2 mm
    // left of the old left edge.
    EXPECT_EQ(first->GetBounds().left, -40000);
    EXPECT_EQ(first->GetBounds().right, -20000);
    EXPECT_EQ(g->GetMatrixProperties()->nGroupAlignmentX, 2);

    auto z = Grid();
    CGraphMatrixProperties& s = *z->GetMatrixProperties();
    // With cell width, gap and margin at zero there is nothing a factor could enlarge, so the
    // request leaves the frame alone.
    s.fCellWidth = s.fOffsetCellToCellX = s.fOffsetCellToFrameX = 0.0f;
    const auto points = z->GetPoints();
    z->Geometry().SetTotalWidth(50.0f, 0, true);
    EXPECT_EQ(z->GetPoints(), points);
}

TEST(MatrixGeometry, QuarterTurnsSwapTheCellsAndComeBack)
{
    auto m = Grid();
    m->GetMatrixProperties()->fCellHeight = 6.0f;
    const auto before = ContentBounds(*m);
    // This angle is in whole degrees, unlike Rotate, which counts tenths. A quarter turn swaps
    // cell width and height, here 10 and 6 mm.
    m->Geometry().RotateCells(90);
    EXPECT_EQ(m->GetMatrixProperties()->nCellOrientation, 90);
    EXPECT_EQ(m->GetMatrixProperties()->fCellWidth, 6.0f);
    for (int i = 0; i < 3; ++i)
        m->Geometry().RotateCells(90);
    EXPECT_EQ(m->GetMatrixProperties()->nCellOrientation, 0);
    EXPECT_EQ(m->GetMatrixProperties()->fCellWidth, 10.0f);
    const auto after = ContentBounds(*m);
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Four turns may each round to whole units, so a difference of 2 is accepted.
        EXPECT_NEAR(after[i].left, before[i].left, 2) << i;
        EXPECT_NEAR(after[i].top, before[i].top, 2) << i;
    }
    m->Geometry().RotateCells(-720);
    EXPECT_EQ(m->GetMatrixProperties()->nCellOrientation, 0);
}

// ------------------------------------------------------------------ scaling

TEST(MatrixScaling, HandleScaleResizesTheGridAlongTheTurnedAxis)
{
    auto m = Grid();
    m->ScaleAboutHandle(2.0, 1.0, 0);
    EXPECT_FLOAT_EQ(m->GetTotalWidth(), 72.0f);
    EXPECT_EQ(m->GetPoints()[0].x, 0);
    EXPECT_EQ(m->GetPoints()[2].x, 720000);

    auto turned = Grid();
    turned->Rotate(900, {0, 0});
    turned->ScaleAboutHandle(2.0, 1.0, 0);
    // After a quarter turn the matrix's height lies along the x axis, so doubling x doubles the
    // height and leaves the width at 36 mm.
    EXPECT_FLOAT_EQ(turned->GetTotalHeight(), 72.0f);
    EXPECT_FLOAT_EQ(turned->GetTotalWidth(), 36.0f);
    EXPECT_FALSE(turned->Geometry().IsScaling());
    EXPECT_TRUE(turned->Geometry().IsAnchorByEdge());
}

TEST(MatrixScaling, TheLargerFactorGoesFirstInItsOwnPass)
{
    auto m = Grid();
    auto rigid = std::make_unique<RigidRect>();
    rigid->SetRect(10000, 250000, 20000, 20000);
    rigid->watched = m.get();
    // The matrix takes ownership below; this plain pointer stays usable as long as the component
    // remains in its cell.
    RigidRect* watched = rigid.get();
    std::vector<CellList> cells(9);
    cells[0].push_back(std::move(rigid));
    m->TakeCellContents(std::move(cells));
    m->RequestRebuild();
    // Set to the opposite of the value expected at the end, so the check there shows that scaling
    // sets it again.
    m->SetAnchorByEdge(false);
    // The size of the factor decides, not its sign: 3 beats 2, so y goes first. The totals become
    // 36 * 2 = 72 and 36 * 3 = 108 mm, without a sign.
    m->ScaleAbout(2.0, -3.0, {0, 0});
    EXPECT_FLOAT_EQ(m->GetTotalWidth(), 72.0f);
    EXPECT_FLOAT_EQ(m->GetTotalHeight(), 108.0f);
    // The y pass mirrors the rigid one only; the x pass scales it.
    ASSERT_EQ(watched->passes.size(), 2u);
    EXPECT_EQ(watched->passes[0], 1.0f);
    EXPECT_EQ(watched->passes[1], 0.0f);
    // The pass value and the flags must be back at rest, or they would affect the next change of a
    // setting.
    EXPECT_EQ(m->Geometry().GetScalePass(), 0.0f);
    EXPECT_FALSE(m->Geometry().IsScaling());
    EXPECT_FALSE(m->Geometry().IsMirrored());
    EXPECT_TRUE(m->Geometry().IsAnchorByEdge());
    EXPECT_FALSE(m->Geometry().IsResetScaleRefRequested());
}

}  // namespace
