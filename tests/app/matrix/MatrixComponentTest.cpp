/*
 * Checks a matrix component, a grid whose cells hold other components: its sizes, cell rectangles,
 * hit tests, cell editing, scaling, field updates and marking order. Tests build a matrix with
 * InitFromRectangle or SmallMatrix, often write straight into its settings record, and compare
 * what the getters then derive. Content enters as a vector with one component list per cell, moved
 * in through TakeCellContents. A length of 1 in the settings is 10000 coordinate units, so a cell
 * 5 wide spans 50000. Y grows upward, and cell 0 lies at the upper left with indices running row
 * by row.
 */
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <vector>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/editorbase/CLayer.h"
#include "app/editorbase/CLayerList.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "tests/app/matrix/MatrixTestSupport.h"

using qx::diagram::IntPoint;
using qx::diagram::IntRect;
using qx::test::MatrixRect;
using qx::test::SmallMatrix;
using Rect4 = std::array<int, 4>;

namespace {

// Gives a reference into the matrix's own record, so a write here skips the component's setters.
// Getters such as GetCellRect pick the change up at once, but the cell lists keep their old length
// until they are rebuilt.
CGraphMatrixProperties& Settings(CGraphMatrixComponent& m) { return *m.GetMatrixProperties(); }

// ------------------------------------------------------------------ model

TEST(MatrixModel, DrawnRectangleIsDividedIntoNineteenUnits)
{
    CGraphMatrixComponent matrix;
    // Three cells of 5 units, two gaps of 1 and two frame offsets of 1 make 15 + 2 + 2 = 19 units.
    // The width 190000 gives a unit of 1.0; the height 380000 gives 2.0, hence cell height 10 and
    // offsets of 2.
    matrix.InitFromRectangle(0, 0, 190000, 380000);
    const CGraphMatrixProperties& s = Settings(matrix);
    EXPECT_EQ(s.fCellWidth, 5.0f);
    EXPECT_EQ(s.fOffsetCellToCellX, 1.0f);
    EXPECT_EQ(s.fOffsetCellToFrameX, 1.0f);
    EXPECT_EQ(s.fCellHeight, 10.0f);
    EXPECT_EQ(s.fOffsetCellToCellY, 2.0f);
    EXPECT_EQ(s.fOffsetCellToFrameY, 2.0f);
    EXPECT_EQ(s.nColumns, 3);
    EXPECT_EQ(s.nRows, 3);
    ASSERT_EQ(matrix.GetCells().size(), 9u);
    EXPECT_FALSE(matrix.AnyCellHasContent(false));
    // Corner order is lower left, upper left, upper right, lower right; the frame tests below rely
    // on it.
    EXPECT_EQ(matrix.GetPoints(), (std::vector<IntPoint>{{0, 0}, {0, 380000}, {190000, 380000}, {190000, 0}}));
}

TEST(MatrixModel, RoundTo6RoundsTheSeventhDecimalInAnyLocale)
{
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        std::setlocale(LC_ALL, locale);
        // A seventh decimal of 5 rounds away from zero, in both signs; the 4 below is dropped. The
        // locales differ in their decimal separator, which must not leak into the result.
        EXPECT_FLOAT_EQ(CMatrixGeometry::RoundTo6(0.12345675f), 0.123457f) << locale;
        EXPECT_FLOAT_EQ(CMatrixGeometry::RoundTo6(-0.12345675f), -0.123457f) << locale;
        EXPECT_FLOAT_EQ(CMatrixGeometry::RoundTo6(0.1234564f), 0.123456f) << locale;
        EXPECT_FLOAT_EQ(CMatrixGeometry::RoundTo6(2.0f), 2.0f) << locale;
    }
    // The locale belongs to the whole process, so it is put back before other tests run.
    std::setlocale(LC_ALL, "C");
}

// Points 0 to 8 number a three by three grid from the lower left, row by row upward, so 4 is the
// centre and 8 the upper right. The angle counts in whole quarter turns, rounded down: 89.9 leaves
// 0 in place, and 200 acts as 180 and takes 1 to 7.
TEST(MatrixModel, ReferencePointFollowsTheRotation)
{
    struct Case {
        int point;
        double degrees;
        int expected;
    };
    // 360 and -90 lie outside the turning range and change nothing; neither does point 9, which is
    // outside the grid.
    const Case cases[] = {{0, 89.9, 0}, {0, 90, 6},   {4, 180, 4},  {9, 90, 9},  {1, 200, 7},
                          {8, 300, 6},  {0, 360, 0},  {2, -90, 2},  {3, 270, 1}, {7, 179.9, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(CMatrixGeometry::RotateReferencePoint(c.point, c.degrees), c.expected)
            << c.point << " at " << c.degrees;
}

// The frame grows by dx and dy in coordinate units, and the edges through the reference point stay
// put. From the centre the growth is halved and cut to whole units: 5 moves the left edge by 2 and
// the right edge by 2.
TEST(MatrixModel, AdjustFrameKeepsTheReferencePoint)
{
    struct Case {
        int point;
        float dx, dy;
        double degrees;
        std::vector<IntPoint> expected;
    };
    const Case cases[] = {
        {4, 5, 0, 0, {{-2, 0}, {-2, 380000}, {190002, 380000}, {190002, 0}}},
        {2, 5, 0, 0, {{-5, 0}, {-5, 380000}, {190000, 380000}, {190000, 0}}},
        {0, 5, 7, 0, {{0, 0}, {0, 380007}, {190005, 380007}, {190005, 0}}},
        {8, 0, 7, 0, {{0, -7}, {0, 380000}, {190000, 380000}, {190000, -7}}},
        // 0 on the visible frame turned by 90 degrees is 6 of the unrotated one.
        {0, 5, 7, 90, {{0, -7}, {0, 380000}, {190005, 380000}, {190005, -7}}},
        {9, 5, 7, 0, {{0, 0}, {0, 380000}, {190000, 380000}, {190000, 0}}},
    };
    for (const Case& c : cases) {
        CGraphMatrixComponent matrix;
        matrix.InitFromRectangle(0, 0, 190000, 380000);
        // In the turned case, visible point 0 maps to 6, the upper left, so the 5 goes to the
        // right edge and the 7 pushes the lower edge down to -7. Point 9 names no corner and
        // leaves the frame alone.
        matrix.Geometry().AdjustFrame(c.point, c.dx, c.dy, c.degrees);
        EXPECT_EQ(matrix.GetPoints(), c.expected) << c.point;
    }
}

TEST(MatrixModel, TotalSizeCountsGroupsAndInterleave)
{
    CGraphMatrixComponent matrix;
    CGraphMatrixProperties& s = Settings(matrix);
    s.fCellWidth = 10;
    s.fOffsetCellToCellX = 2;
    s.fOffsetCellToFrameX = 1;
    s.nGroupX = 2;
    s.fOffsetGroupX = 4;
    // 3 * 10 for the cells, 2 * 2 for the gaps and 2 * 1 for the frame make 36. Groups of two
    // split three columns into two groups, which adds one group gap of 4.
    EXPECT_FLOAT_EQ(matrix.GetTotalWidth(), 40.0f);
    s.nGroupX = 0;  // no grouping: no group gap
    EXPECT_FLOAT_EQ(matrix.GetTotalWidth(), 36.0f);
    // The interleave adds its magnitude, 36 + 3 = 39, whichever way it shifts. It drops out again
    // once nGroupY = 3 puts all three rows into a single group, as no alternate group is left to
    // move.
    s.fInterleaveX = -3;  // with rows in more than one group
    EXPECT_FLOAT_EQ(matrix.GetTotalWidth(), 39.0f);
    s.nGroupY = 3;
    EXPECT_FLOAT_EQ(matrix.GetTotalWidth(), 36.0f);
    s.fCellHeight = 4;
    s.fOffsetCellToCellY = 1;
    s.fOffsetCellToFrameY = 2;
    // 3 * 4 + 2 * 1 + 2 * 2 = 18.
    EXPECT_FLOAT_EQ(matrix.GetTotalHeight(), 18.0f);
}

TEST(MatrixModel, ActiveCellAndIndexArithmetic)
{
    auto matrix = SmallMatrix();
    EXPECT_TRUE(matrix->SetActiveCell(5));
    // A refused index returns false and leaves the earlier choice of 5 standing; -1 cannot be used
    // here to clear it.
    EXPECT_FALSE(matrix->SetActiveCell(9));
    EXPECT_FALSE(matrix->SetActiveCell(-1));
    EXPECT_EQ(matrix->GetActiveCell(), 5);
    int row = 0, column = 0;
    // Rows and columns count from 1, so index 5 in three columns is row 2, column 3. The index -1,
    // for no cell, comes back as -1 in both.
    matrix->Cells().GetActiveRowColumn(row, column);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 3);
    matrix->Cells().GetRowColumn(-1, row, column);
    EXPECT_EQ(row, -1);
    EXPECT_EQ(column, -1);
    EXPECT_EQ(matrix->Cells().GetCellIndex(2, 3), 5);
    // The third argument replaces the matrix's own column count: (2 - 1) * 5 + (1 - 1) = 5.
    EXPECT_EQ(matrix->Cells().GetCellIndex(2, 1, 5), 5);
    EXPECT_FALSE(matrix->ActiveCellHasContent());

    std::vector<CGraphMatrixComponent::CellList> cells(9);
    cells[5].push_back(MatrixRect(1, 0, 0, 10, 10));
    matrix->TakeCellContents(std::move(cells));
    EXPECT_TRUE(matrix->ActiveCellHasContent());
    // Passing true leaves the active cell out of the search. Cell 5 is active and holds the sole
    // component, so nothing is found until false is passed.
    EXPECT_FALSE(matrix->AnyCellHasContent(true));
    EXPECT_TRUE(matrix->AnyCellHasContent(false));
    // A rotation resets the active cell.
    matrix->Rotate(900, {0, 0});
    EXPECT_EQ(matrix->GetActiveCell(), -1);
}

// The matrix derives its layer from its contents: the number shared by the cell components, or -1
// when they differ or the cells are empty.
TEST(MatrixModel, LayerIsTheCommonLayerOfTheCellComponents)
{
    struct Case {
        std::vector<int> layers;  // one component per cell, in cell order
        int expected;
    };
    const Case cases[] = {{{1, 2}, -1}, {{2, 2, 2}, 2}, {{}, -1}, {{-1, -1}, -1}};
    for (const Case& c : cases) {
        auto matrix = SmallMatrix();
        std::vector<CGraphMatrixComponent::CellList> cells(9);
        for (std::size_t i = 0; i < c.layers.size(); ++i)
            cells[i].push_back(MatrixRect(c.layers[i], 0, 0, 10, 10));
        matrix->TakeCellContents(std::move(cells));
        EXPECT_EQ(matrix->GetLayerId(), c.expected);
    }

    auto matrix = SmallMatrix();
    std::vector<CGraphMatrixComponent::CellList> cells(9);
    cells[0].push_back(MatrixRect(1, 0, 0, 10, 10));
    cells[4].push_back(MatrixRect(2, 0, 0, 10, 10));
    matrix->TakeCellContents(std::move(cells));
    EXPECT_EQ(matrix->CountComponentsOnLayer(2), 1);
    // Setting the layer passes it down to the components, so both, formerly on 1 and 2, are
    // counted on 3 afterwards.
    matrix->SetLayerId(3, false);
    EXPECT_EQ(matrix->GetLayerId(), 3);
    EXPECT_EQ(matrix->CountComponentsOnLayer(3), 2);

    CLayerList layers;
    auto layer = std::make_unique<CLayer>();
    layer->m_iNumber = 3;
    // Taken before the move: the list then owns the object, whose address stays the same, so it
    // can be compared with the record looked up by number 3.
    CLayer* record = layer.get();
    layers.AddLayer(std::move(layer));
    EXPECT_EQ(matrix->GetLayerRecord(&layers), record);
}

// The counter is both input and output. Started at 0 it gives consecutive numbers 0, 1, 2 and ends
// at 3. Started at 5 it advances by two for each component: 5, 7, 9, ending at 11.
TEST(MatrixModel, NumberingLeavesOneNumberAfterEachCellComponentWhenStartedAboveZero)
{
    auto matrix = SmallMatrix();
    std::vector<CGraphMatrixComponent::CellList> cells(9);
    cells[0].push_back(MatrixRect(1, 0, 0, 10, 10));
    cells[2].push_back(MatrixRect(1, 0, 0, 10, 10));
    cells[2].push_back(MatrixRect(1, 0, 0, 10, 10));
    matrix->TakeCellContents(std::move(cells));
    // Looks the component up afresh on each call, so one lambda serves both numbering passes.
    const auto number = [&](std::size_t cell, std::size_t k) {
        return dynamic_cast<CGraphTemplateComponent&>(*matrix->GetCells()[cell][k]).GetNumber();
    };
    int counter = 0;
    CGraphTemplateComponent::CountComponents(matrix.get(), counter);
    EXPECT_EQ(counter, 3);
    EXPECT_EQ(number(2, 1), 2);
    counter = 5;
    matrix->NumberComponents(counter);
    EXPECT_EQ(counter, 11);
    EXPECT_EQ(number(0, 0), 5);
    EXPECT_EQ(number(2, 0), 7);
    EXPECT_EQ(number(2, 1), 9);
}

// A clone takes over geometry and settings but neither contents nor active cell. Code that copies
// a matrix has to supply the contents itself.
TEST(MatrixModel, CopiesStartWithEmptyCellsAndWithTheirOwnSettings)
{
    auto matrix = SmallMatrix();
    std::vector<CGraphMatrixComponent::CellList> cells(9);
    cells[0].push_back(MatrixRect(1, 0, 0, 10, 10));
    matrix->TakeCellContents(std::move(cells));
    matrix->SetActiveCell(2);
    auto clone = matrix->Clone();
    auto& copy = dynamic_cast<CGraphMatrixComponent&>(*clone);
    // As many cells as the record says, all empty, so cell queries stay inside.
    ASSERT_EQ(copy.GetCells().size(), 9u);
    EXPECT_FALSE(copy.AnyCellHasContent(false));
    copy.RecomputeRegion(false);
    // The point lies inside cell 0, which spans 10000 to 60000 across and 130000 to 180000 up, so
    // an empty cell can still be hit.
    EXPECT_EQ(copy.HitTest({15000, 150000}), 0);
    EXPECT_EQ(copy.GetActiveCell(), -1);
    EXPECT_TRUE(copy.SetActiveCell(0));
    EXPECT_FALSE(copy.ActiveCellHasContent());
    EXPECT_EQ(copy.GetPoints(), matrix->GetPoints());
    // The records must be two objects with equal values; comparing values alone would also pass
    // for a shared record.
    ASSERT_NE(copy.GetMatrixProperties(), matrix->GetMatrixProperties());
    EXPECT_TRUE(copy.GetMatrixProperties()->IsEqual(*matrix->GetMatrixProperties()));
    // The copy's cells, frame and active cell are its own: changing them leaves the source.
    copy.Geometry().SetColumnCount(4);
    // Four columns by three rows: the setter resizes the cell lists along with the count, and the
    // frame changes too.
    EXPECT_EQ(copy.GetCells().size(), 12u);
    EXPECT_EQ(matrix->GetCells().size(), 9u);
    EXPECT_NE(copy.GetPoints(), matrix->GetPoints());
    EXPECT_EQ(matrix->GetActiveCell(), 2);
    EXPECT_TRUE(matrix->AnyCellHasContent(false));
}

// Points go left to right and then upward over the bounds, in steps of half the side: 0, 95000,
// 190000.
TEST(MatrixModel, ReferencePositionOnTheBounds)
{
    const int expected[9][2] = {{0, 0},          {95000, 0},      {190000, 0},      {0, 95000},     {95000, 95000},
                                {190000, 95000}, {0, 190000},     {95000, 190000}, {190000, 190000}};
    auto matrix = SmallMatrix();
    for (int p = 0; p < 9; ++p) {
        Settings(*matrix).nReferencePoint = p;
        const IntPoint at = matrix->Layout().GetReferencePosition();
        EXPECT_EQ(at.x, expected[p][0]) << p;
        EXPECT_EQ(at.y, expected[p][1]) << p;
    }
}

// Two depths are checked: zoom and view flag descend into groups, while the collection of dynamic
// elements stops at the components lying directly in a cell.
TEST(MatrixModel, ZoomViewFlagAndFieldsReachTheCellComponents)
{
    auto matrix = SmallMatrix();
    std::vector<CGraphMatrixComponent::CellList> cells(9);
    auto field = std::make_unique<CGraphTextFieldComponent>();
    std::vector<std::unique_ptr<CDynamicFieldRef>> runs;
    runs.push_back(std::make_unique<CDynamicFieldRef>());
    runs.push_back(std::make_unique<CDynamicFieldRef>());
    field->SetCharacterData(runs, false, false);
    auto code = std::make_unique<CGraphBarcodeComponent>();
    code->GetDynamicElements().push_back(std::make_unique<CDynamicFieldRef>());
    // The raw pointer outlives the moves below, because they hand over ownership without
    // relocating the element.
    const CDynamicFieldRef* codeElement = code->GetDynamicElements().front().get();
    auto group = std::make_unique<qx::diagram::GroupNode>();
    auto hidden = std::make_unique<CGraphBarcodeComponent>();
    hidden->GetDynamicElements().push_back(std::make_unique<CDynamicFieldRef>());
    group->InsertChild(std::move(hidden));
    group->InsertChild(MatrixRect(1, 0, 0, 10, 10));
    cells[1].push_back(std::move(code));
    cells[3].push_back(std::move(field));
    cells[3].push_back(std::move(group));
    matrix->TakeCellContents(std::move(cells));

    // Cell by cell; groups are not opened.
    const std::vector<CDynamicFieldRef*> elements = matrix->GetDynamicElements();
    // One element from the barcode in cell 1 and two from the text field in cell 3. The barcode
    // inside the group has one as well, which is not counted.
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0], codeElement);

    matrix->SetZoom(250.0f);
    EXPECT_EQ(matrix->GetZoom(), 250.0f);
    EXPECT_EQ(matrix->SetViewFlag(1), 9);
    // Cell 3 holds the field at 0 and the group at 1; the group's child 1 is the rectangle,
    // inserted after the barcode.
    const auto& member = dynamic_cast<CGraphTemplateComponent&>(*matrix->GetCells()[3][1]->GetChildren()[1]);
    EXPECT_EQ(member.GetZoom(), 250.0f);
    EXPECT_EQ(member.GetPointMarkers(), 1);
    EXPECT_EQ(dynamic_cast<CGraphTemplateComponent&>(*matrix->GetCells()[1][0]).GetZoom(), 250.0f);
}

// ------------------------------------------------------------------ cells

TEST(MatrixCells, RectanglesAndHitTestOfAPlainGrid)
{
    auto matrix = SmallMatrix();
    ASSERT_EQ(matrix->GetBounds(), (IntRect{0, 0, 190000, 190000}));
    // Cell rectangles are left, bottom, right, top. The top row comes first: 190000 less the frame
    // offset of 10000 gives the top of 180000, and 50000 less gives the bottom of 130000.
    EXPECT_EQ(matrix->GetCellRect(0), (Rect4{10000, 130000, 60000, 180000}));
    EXPECT_EQ(matrix->GetCellRect(4), (Rect4{70000, 70000, 120000, 120000}));
    EXPECT_EQ(matrix->GetCellRect(8), (Rect4{130000, 10000, 180000, 60000}));
    struct Case {
        IntPoint at;
        int cell;
    };
    // Left and bottom edges belong to a cell, right and top edges do not: x = 59999 hits cell 0
    // and x = 60000 falls in the gap. Points in the gaps, the frame or outside the matrix give -1.
    const Case cases[] = {{{59999, 150000}, 0}, {{60000, 150000}, -1}, {{10000, 130000}, 0}, {{10000, 180000}, -1},
                          {{179999, 10000}, 8},  {{0, 0}, -1},          {{70000, 119999}, 4}, {{-5, 150000}, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(matrix->HitTest(c.at), c.cell) << c.at.x << "," << c.at.y;
    EXPECT_TRUE(matrix->Cells().SelectCellAt({70000, 70000}));
    EXPECT_EQ(matrix->GetActiveCell(), 4);
    // Unlike a refused SetActiveCell, a miss here clears the active cell.
    EXPECT_FALSE(matrix->Cells().SelectCellAt({0, 0}));
    EXPECT_EQ(matrix->GetActiveCell(), -1);
}

// A positive interleave moves row groups 0, 2 and so on to the right, a negative one moves the odd
// groups by its magnitude. With nGroupY at 0 each row is a group of its own; with 3 the whole grid
// is one group and, as expected here, stays put.
TEST(MatrixCells, InterleaveMovesAlternateRowGroups)
{
    struct Case {
        float interleave;
        int groupY;
        std::array<int, 3> rowLeft;  // left edge of column 0 in rows 0, 1, 2
    };
    const Case cases[] = {{2, 0, {30000, 10000, 30000}}, {-2, 0, {10000, 30000, 10000}}, {2, 3, {10000, 10000, 10000}}};
    for (const Case& c : cases) {
        auto matrix = SmallMatrix();
        Settings(*matrix).fInterleaveX = c.interleave;
        Settings(*matrix).nGroupY = c.groupY;
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(matrix->GetCellRect(3 * r)[0], c.rowLeft[static_cast<std::size_t>(r)])
                << c.interleave << " row " << r;
    }
    auto matrix = SmallMatrix();
    Settings(*matrix).fInterleaveY = 2;  // the second column group moves down
    // Two units down take the top of column 1 from 180000 to 160000; column 0 belongs to the first
    // group and keeps its place.
    EXPECT_EQ(matrix->GetCellRect(1)[3], 160000);
    EXPECT_EQ(matrix->GetCellRect(0)[3], 180000);
}

// Seven columns in threes, counted from the right, form the groups {0}, {1, 2, 3} and {4, 5, 6},
// so the incomplete group is at the left.
TEST(MatrixCells, GroupsCountedFromTheRightEdge)
{
    auto matrix = SmallMatrix();
    CGraphMatrixProperties& s = Settings(*matrix);
    s.SetInt(CGraphMatrixProperties::kColumns, 7);
    s.nGroupX = 3;
    s.nGroupAlignmentX = 2;
    const auto left = [&](int column) { return matrix->GetCellRect(column)[0]; };
    // Read before the group gap is set, as the lambda recomputes from the current settings on each
    // call.
    const int plain1 = left(1), plain4 = left(4);
    s.fOffsetGroupX = 4;
    EXPECT_EQ(left(0), 10000);
    EXPECT_EQ(left(1) - plain1, 40000);
    // One group gap of 40000 plus two column steps of 60000, each a cell of 50000 and a gap of
    // 10000. Column 4 lies behind a second group gap, hence 80000.
    EXPECT_EQ(left(3) - plain1, 40000 + 120000);
    EXPECT_EQ(left(4) - plain4, 80000);
    EXPECT_EQ(left(6) - plain4, 80000 + 120000);
}

// At 45 degrees a cell has no upright rectangle: GetCellRect answers with zeros and the hit test
// with -1, even for (30000, 150000), which lies in cell 0 before the turn.
TEST(MatrixCells, RotatedMatrixHasNoCells)
{
    auto matrix = SmallMatrix();
    matrix->Rotate(450, {0, 0});
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(matrix->GetCellRect(i), (Rect4{0, 0, 0, 0}));
    for (const IntPoint p : {IntPoint{0, 0}, IntPoint{30000, 150000}, IntPoint{-20000, 100000}})
        EXPECT_EQ(matrix->HitTest(p), -1);
}

// The hit test passes over rows; whatever it finds must be the first cell whose
// rectangle holds the point.
TEST(MatrixCells, HitTestAgreesWithTheCellRectanglesOnALargeGrid)
{
    CGraphMatrixComponent matrix;
    matrix.InitFromRectangle(0, 0, 19000000, 19000000);
    CGraphMatrixProperties& s = Settings(matrix);
    s.SetInt(CGraphMatrixProperties::kColumns, 300);
    s.SetInt(CGraphMatrixProperties::kRows, 300);
    s.fCellWidth = 0.3f;
    s.fCellHeight = 0.25f;
    s.fOffsetCellToCellX = 0.1f;
    s.fOffsetCellToCellY = 0.05f;
    s.nGroupX = 7;
    s.nGroupY = 4;
    s.fOffsetGroupX = 0.7f;
    s.fOffsetGroupY = 0.3f;
    s.nGroupAlignmentY = 4;
    s.fInterleaveX = -0.2f;
    s.fInterleaveY = 0.15f;
    // The counts were written straight into the record, so the lists for 300 * 300 = 90000 cells
    // and then the region are rebuilt by hand before hit testing.
    matrix.Cells().CreateEmptyCells();
    matrix.RecomputeRegion(false);
    // Reference answer: tries the cells in index order with the half-open edge rule, so where
    // rectangles overlap the lowest index wins.
    const auto brute = [&](IntPoint p) {
        for (int i = 0; i < 90000; ++i) {
            const auto [l, b, r, t] = matrix.GetCellRect(i);
            if (l <= p.x && p.x < r && b <= p.y && p.y < t)
                return i;
        }
        return -1;
    };
    std::vector<IntPoint> points;
    // Includes the first and last cells and a row change at 299 and 300; 1206 and 1207 are columns
    // 6 and 7 of row 4.
    for (int cell : {0, 6, 7, 299, 300, 1206, 1207, 45000, 45123, 89999}) {
        const auto [l, b, r, t] = matrix.GetCellRect(cell);
        // Two corners just inside the cell, three points on or just past its edges, and two
        // farther out. The column gap is 1000 units, so r + 3000 clears an ordinary gap but not
        // one widened by the group offset of 7000.
        for (IntPoint p : {IntPoint{l, b}, IntPoint{r - 1, t - 1}, IntPoint{r, b}, IntPoint{l, t}, IntPoint{l - 1, b},
                           IntPoint{r + 3000, (b + t) / 2}, IntPoint{(l + r) / 2, b - 1000}})
            points.push_back(p);
    }
    for (IntPoint p : points)
        EXPECT_EQ(matrix.HitTest(p), brute(p)) << p.x << "," << p.y;
    // Pins one real hit, since the comparison above would also hold if both sides answered -1.
    EXPECT_EQ(matrix.HitTest({matrix.GetCellRect(45123)[0], matrix.GetCellRect(45123)[1]}), 45123);
}

// ------------------------------------------------------------------ editing helpers

TEST(MatrixEditing, OpeningACellWithoutActiveCellOpensTheFirst)
{
    auto matrix = SmallMatrix();
    EXPECT_EQ(matrix->BeginCellEdit(), (Rect4{10000, 130000, 60000, 180000}));
    EXPECT_TRUE(matrix->IsCellOpen());
    EXPECT_EQ(matrix->GetActiveCell(), 0);
    EXPECT_EQ(matrix->GetOpenCell(), 0);
    EXPECT_EQ(matrix->EndCellEdit(), (Rect4{10000, 130000, 60000, 180000}));
    EXPECT_FALSE(matrix->IsCellOpen());
    EXPECT_EQ(matrix->GetOpenCell(), -1);
    EXPECT_EQ(matrix->GetActiveCell(), 0);
}

// One factor is used for both directions, so proportions survive. It is the space from the fixed
// corner to the cell edge divided by the component's size, the smaller of the two directions
// winning.
TEST(MatrixEditing, FitIntoCellShrinksAboutTheFixedCorner)
{
    const Rect4 cell{0, 0, 100000, 100000};
    struct Case {
        Rect4 component;  // left, bottom, right, top
        Rect4 expected;
    };
    // In the second case the width allows 100000 / 200000 = 0.5 and the height 25000 / 100000 =
    // 0.25. Scaling by 0.25 about (0, 25000) gives 50000 by 25000, with the bottom at 0.
    const Case cases[] = {
        // Twice as wide, out on the right: half size about the lower-left corner.
        {{0, 0, 200000, 50000}, {0, 0, 100000, 25000}},
        // Also out below: the smaller factor, about the upper-left corner.
        {{0, -75000, 200000, 25000}, {0, 0, 50000, 25000}},
        // Out on the left without a mirror: left alone.
        {{-50000, 0, 50000, 50000}, {-50000, 0, 50000, 50000}},
        // Out at the top only.
        {{0, 50000, 50000, 150000}, {0, 50000, 25000, 100000}},
    };
    auto matrix = SmallMatrix();
    for (const Case& c : cases) {
        auto rect = MatrixRect(1, c.component[0], c.component[1], c.component[2], c.component[3]);
        const IntRect before = rect->GetBounds();
        ASSERT_EQ(before, (IntRect{c.component[0], c.component[1], c.component[2], c.component[3]}));
        matrix->Layout().FitIntoCell(*rect, cell);
        const IntRect after = rect->GetBounds();
        // IntRect holds the lower y in top and the higher y in bottom, so this order matches the
        // left, bottom, right, top of Rect4.
        EXPECT_EQ((Rect4{after.left, after.top, after.right, after.bottom}), c.expected) << c.component[0];
    }
}

// Each check works out the total size as if the one value were set, and stores nothing: a later
// check starts again from 19 by 38. In these cases widths pass up to 2249 and fail from 2259;
// heights pass at 1490 and fail at 1502.
TEST(MatrixEditing, LimitChecksKeepTheLayoutSize)
{
    CGraphMatrixComponent matrix;
    matrix.InitFromRectangle(0, 0, 190000, 380000);
    EXPECT_FALSE(matrix.Layout().CanSetCellWidth(1000));
    // 3 * 740 + 4 = 2224 passes, while 3 * 1000 + 4 = 3004 does not.
    EXPECT_TRUE(matrix.Layout().CanSetCellWidth(740));
    // Height 12 R + 2 mm.
    EXPECT_TRUE(matrix.Layout().CanSetRows(124));
    EXPECT_FALSE(matrix.Layout().CanSetRows(125));
    EXPECT_TRUE(matrix.Layout().CanSetCellHeight(490));
    EXPECT_FALSE(matrix.Layout().CanSetCellHeight(500));
    EXPECT_FALSE(matrix.Layout().CanSetInterleaveX(2240));
    // Only the magnitude counts: 19 + 2230 = 2249 fits, 19 + 2240 = 2259 does not.
    EXPECT_TRUE(matrix.Layout().CanSetInterleaveX(-2230));
    EXPECT_FALSE(matrix.Layout().CanSetFrameOffsetY(800));
    EXPECT_FALSE(matrix.Layout().CanSetCellOffsetX(1200));
    EXPECT_FALSE(matrix.Layout().CanSetColumns(400));
    EXPECT_TRUE(matrix.Layout().CanSetGroupX(1));
    // A group gap counts only with grouping, once between two groups.
    Settings(matrix).fOffsetGroupX = 2300;
    EXPECT_TRUE(matrix.Layout().CanSetGroupX(0));
    EXPECT_TRUE(matrix.Layout().CanSetGroupX(3));
    // Groups of two give one gap, 19 + 2300 = 2319, which is too wide. Groups of three hold all
    // columns, so no gap arises.
    EXPECT_FALSE(matrix.Layout().CanSetGroupX(2));
    // Accepted although huge, because rows are not grouped here and the gap adds nothing.
    EXPECT_TRUE(matrix.Layout().CanSetGroupOffsetY(5000));
    Settings(matrix).fOffsetGroupY = 2000;
    EXPECT_TRUE(matrix.Layout().CanSetGroupY(0));
    // Groups of one row give two gaps: 38 + 2 * 2000 = 4038.
    EXPECT_FALSE(matrix.Layout().CanSetGroupY(1));
}

TEST(MatrixEditing, ScaleFactorsKeepAHundredthOfAMillimetre)
{
    struct Case {
        float width, height;
        double fx, fy, expectedX, expectedY;
    };
    const Case cases[] = {
        {5, 5, 0.001, -0.001, 0.002, -0.002},
        {5, 5, 0.5, 2.0, 0.5, 2.0},
        {0, 0, 0.001, 0.0, 0.001, 0.0},
        {5, 2, -0.0, 0.0, 0.002, 0.005},
    };
    for (const Case& c : cases) {
        CGraphMatrixComponent matrix;
        Settings(matrix).fCellWidth = c.width;
        Settings(matrix).fCellHeight = c.height;
        double fx = c.fx, fy = c.fy;
        matrix.Layout().ClampScaleFactors(fx, fy);
        EXPECT_NEAR(fx, c.expectedX, 1e-9) << c.width;
        EXPECT_NEAR(fy, c.expectedY, 1e-9) << c.height;
    }
}

TEST(MatrixEditing, ScaleAboutHandleKeepsThatHandle)
{
    auto matrix = SmallMatrix();
    // Handles are numbered like the reference points. The height doubles to 380000 below the fixed
    // upper edge at 190000, so the lower edge, held in top, lands at -190000.
    matrix->ScaleAboutHandle(2.0, 2.0, 6);  // upper-left stays
    const IntRect b = matrix->GetBounds();
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.bottom, 190000);
    EXPECT_EQ(b.right, 380000);
    EXPECT_EQ(b.top, -190000);
}

// A rectangle that, given fields, widens to twice its width (its text grew), and can
// ask the walk to stop.
class GrowingRect : public CGraphRectComponent {
public:
    bool ApplyDynamicFields(const std::vector<std::unique_ptr<CDynamicFieldRef>>&, bool& ok) override
    {
        // Counted even when stopping, so the test can tell which components the walk reached.
        ++calls;
        // Writes ok only to stop; the true seen after an ordinary walk has to come from the
        // matrix.
        if (stop)
            ok = false;
        const IntRect b = GetBounds();
        // The pivot is the lower-left corner, since top holds the lower y, so the growth goes
        // entirely to the right.
        ScaleAbout(2.0, 1.0, {static_cast<double>(b.left), static_cast<double>(b.top)});
        return true;
    }
    int calls = 0;
    bool stop = false;
};

TEST(MatrixEditing, FieldUpdatesAreFittedBackIntoTheirCells)
{
    // Both passes expect the same component rectangles: fitting happens in unrotated cell
    // coordinates, and the matrix must come back with its former bounds and its 90 degrees.
    for (bool rotated : {false, true}) {
        auto matrix = SmallMatrix();
        std::vector<CGraphMatrixComponent::CellList> cells(9);
        auto first = std::make_unique<GrowingRect>();
        first->SetRect(10000, 130000, 40000, 20000);  // in cell 0, 10 mm spare on the right
        // Kept for the checks after ownership passes to the matrix, which has to update these
        // objects in place rather than replace them.
        GrowingRect* grown = first.get();
        cells[0].push_back(std::move(first));
        auto group = std::make_unique<qx::diagram::GroupNode>();
        auto member = std::make_unique<GrowingRect>();
        member->SetRect(70000, 70000, 10000, 10000);
        GrowingRect* inGroup = member.get();
        group->InsertChild(std::move(member));
        cells[4].push_back(std::move(group));
        matrix->TakeCellContents(std::move(cells));
        if (rotated)
            matrix->Rotate(900, {0, 0});
        const IntRect before = matrix->GetBounds();

        // Starts false to show that the call sets it to true itself.
        bool ok = false;
        EXPECT_TRUE(matrix->ApplyDynamicFields({}, ok));
        EXPECT_TRUE(ok);
        EXPECT_EQ(grown->calls, 1);
        EXPECT_EQ(inGroup->calls, 1);
        // 80 mm wide would stick out: shrunk to the cell's 50 mm about the lower left.
        EXPECT_EQ(grown->GetBounds(), (IntRect{10000, 130000, 60000, 142500})) << rotated;
        EXPECT_EQ(inGroup->GetBounds(), (IntRect{70000, 70000, 90000, 80000})) << rotated;
        EXPECT_EQ(matrix->GetBounds(), before);
        EXPECT_EQ(matrix->GetScaledRotation(false, false), rotated ? 90 : 0);

        grown->stop = true;
        EXPECT_FALSE(matrix->ApplyDynamicFields({}, ok));
        EXPECT_FALSE(ok);
        // Still 1: the walk ended at cell 0 and never came to the group in cell 4.
        EXPECT_EQ(inGroup->calls, 1);
    }
}

// ------------------------------------------------------------------ order

TEST(MatrixOrder, PositionsOfTheOrders)
{
    struct Case {
        std::uint32_t order;
        std::vector<int> positions;  // of cells 0..8
    };
    // Entry i is the place of cell i in the sequence. Under 0x1A the middle row runs backward, so
    // cell 3 comes at 5 and cell 5 at 3. Under 0x81 the sequence starts at cell 8, climbs the
    // right column and goes on leftward.
    const Case cases[] = {
        {22, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {0x1A, {0, 1, 2, 5, 4, 3, 6, 7, 8}},
        {0x81, {8, 5, 2, 7, 4, 1, 6, 3, 0}},
        {0xA0, {6, 3, 0, 7, 4, 1, 8, 5, 2}},
        {0x20, {6, 3, 0, 7, 4, 1, 8, 5, 2}},
        {0x42, {6, 7, 8, 3, 4, 5, 0, 1, 2}},
        {0x19, {0, 5, 6, 1, 4, 7, 2, 3, 8}},
    };
    for (const Case& c : cases) {
        std::vector<int> positions;
        for (int i = 0; i < 9; ++i)
            positions.push_back(CMatrixOrder::GetOrderPosition(i, c.order, 3, 3));
        EXPECT_EQ(positions, c.positions) << c.order;
    }
    auto matrix = SmallMatrix();
    EXPECT_EQ(matrix->Order().BuildOrderTable(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    Settings(*matrix).nMarkingOrder = 0x81;
    EXPECT_EQ(matrix->Order().BuildOrderTable(), (std::vector<int>{8, 5, 2, 7, 4, 1, 6, 3, 0}));
}

// Flags are stored by position in the order, not by cell, so a change of order has to move them.
// Cell 3 goes from position 3 to position 5 under 0x1A, and its 0 goes with it.
TEST(MatrixOrder, FlagsFollowTheirCells)
{
    auto matrix = SmallMatrix();
    CGraphMatrixProperties& s = Settings(*matrix);
    s.SetCellFlag(3, 0);  // cell 3 at position 3 under 22
    matrix->SetMarkingOrder(0x1A);
    EXPECT_EQ(s.nMarkingOrder, 0x1Au);
    EXPECT_EQ(s.GetCellFlag(5), 0);
    EXPECT_EQ(s.GetCellFlag(3), 1);
    EXPECT_EQ(s.GetCellFlag(matrix->GetMarkingPosition(3)), 0);
    // Zero selects the default order 22 and moves the flags back; asking for it again changes
    // nothing.
    matrix->SetMarkingOrder(0);
    EXPECT_EQ(s.nMarkingOrder, 22u);
    EXPECT_EQ(s.GetCellFlag(3), 0);
    matrix->SetMarkingOrder(0);
    EXPECT_EQ(s.nMarkingOrder, 22u);
}

TEST(MatrixOrder, CopyNamesAndOffsets)
{
    auto matrix = SmallMatrix();
    // Row and column, each from 1, written without a separator: cell 0 is "11", and row 2, column
    // 11 further down is "211".
    EXPECT_EQ(matrix->Order().GetCopyName(0x04, 0, 1), "11");
    EXPECT_EQ(matrix->Order().GetCopyName(0x02 | 0x400, 4, 1), "5");
    // The third argument picks the corner where counting starts; from corner 3, the lower right,
    // cell 0 comes last of nine.
    EXPECT_EQ(matrix->Order().GetCopyName(0x02 | 0x400, 0, 3), "9");
    // Cell 1 heads the second column, after the three cells of the first. With 0x400 counting goes
    // row by row, and 0x1000 reverses every other row, which makes cell 3 number 6.
    EXPECT_EQ(matrix->Order().GetCopyName(0x02, 1, 1), "4");             // column by column
    EXPECT_EQ(matrix->Order().GetCopyName(0x02 | 0x400 | 0x1000, 3, 1), "6");  // meander
    EXPECT_EQ(matrix->Order().GetCopyName(0x01, 3, 1), std::nullopt);

    Settings(*matrix).SetInt(CGraphMatrixProperties::kColumns, 11);
    Settings(*matrix).SetInt(CGraphMatrixProperties::kRows, 2);
    EXPECT_EQ(matrix->Order().GetCopyName(0x04, 1 * 11 + 10, 1), "211");

    struct Case {
        std::uint32_t bits;
        int index, corner;
        int value, count;
    };
    // The grid is 11 by 2, so index 13 is the second row, third column. Bits 0x08, 0x10 and 0x20
    // store a column, running or row number in value and replace count by the number of such
    // places. Bits 0x40 and 0x80 add their number to count and leave value alone. With 0x2000
    // numbers start at 1.
    const Case cases[] = {
        {0x08 | 0x2000, 2, 1, 3, 11},
        {0x08, 2, 2, 8, 11},
        {0x20 | 0x2000, 13, 1, 2, 2},
        {0x10 | 0x400, 13, 1, 13, 22},
        {0x10 | 0x80 | 0x400 | 0x2000, 13, 1, 14, 36},
        {0x80, 13, 1, -1, 105},
        {0x40 | 0x2000, 13, 1, -1, 103},
        {0x100, 13, 4, -1, 100},
        {0x200, 13, 1, -1, 100},
    };
    for (const Case& c : cases) {
        // Reset for each case to values that show whether the call wrote to them.
        int value = -1, count = 100;
        matrix->Order().GetCopyOffset(c.bits, c.index, c.corner, value, count);
        EXPECT_EQ(value, c.value) << c.bits;
        EXPECT_EQ(count, c.count) << c.bits;
    }
}

}  // namespace
