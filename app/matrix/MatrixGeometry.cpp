// The frame of a matrix and the setting changes that keep its content in place: the
// frame grows or shrinks about the reference point by the change of the grid's total
// size, and the content of every cell moves with its cell rectangle. Lengths derived by
// scaling are rounded to six decimals.
#include "app/matrix/MatrixGeometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/editorbase/IEditorSession.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrix/MatrixGrid.h"
#include "core/persist/NumberText.h"

using qx::diagram::IntPoint;
using qx::diagram::IntRect;
using qx::diagram::Node;
using qx::diagram::PointF;

namespace {

// Settings are in millimetres and frame points in whole layout units of 0.0001 mm, so a cell of
// 2.5 mm spans 25000 units.
constexpr double kUnitsPerMm = 10000.0;

// The grid's total size along one axis (mm) in double precision, as the totals count
// it: group gaps only with grouping, the interleave while the other axis has more
// than one group.
double GridTotal(int count, int group, float groupGap, float gap, float margin, float cell, float interleave,
             bool interleaveCounts)
{
    // The cell gap counts between all neighbours, so at a group border the group gap comes on top
    // of it. Six cells of 5 in groups of 2, with gap 1, group gap 3 and margin 2, give 3 * 2 + 1 *
    // 5 + 2 * 2 + 5 * 6 = 45.
    const double n = count;
    // An incomplete last group counts as a whole one: 7 cells in groups of 3 make 3 groups.
    const double groups = group != 0 ? std::ceil(static_cast<float>(count) / static_cast<float>(group)) : 0.0;
    const double groupTerm = group != 0 ? static_cast<double>(groupGap) * (groups - 1) : 0.0;
    return groupTerm + static_cast<double>(gap) * (n - 1) + 2.0 * margin + static_cast<double>(cell) * n +
           (interleaveCounts ? std::fabs(static_cast<double>(interleave)) : 0.0);
}

// ChangeGrid and RotateCells subtract two of these totals and turn the difference into layout
// units, which is why they are summed in double. From 2048 mm on, neighbouring floats lie about
// 0.00024 mm apart, more than two units, and the frame would no longer follow small changes.
double ExactTotalX(const CGraphMatrixProperties& s)
{
    return GridTotal(s.nColumns, s.nGroupX, s.fOffsetGroupX, s.fOffsetCellToCellX, s.fOffsetCellToFrameX, s.fCellWidth,
                 s.fInterleaveX, s.nGroupY < s.nRows);
}

double ExactTotalY(const CGraphMatrixProperties& s)
{
    return GridTotal(s.nRows, s.nGroupY, s.fOffsetGroupY, s.fOffsetCellToCellY, s.fOffsetCellToFrameY, s.fCellHeight,
                 s.fInterleaveY, s.nGroupX < s.nColumns);
}

void Shift(Node& node, double dx, double dy) { qx::matrix::ShiftComponent(node, dx, dy); }

IntRect AsIntRect(const std::array<int, 4>& r) { return {r[0], r[1], r[2], r[3]}; }

// The pointer form of the cast yields null for other node types, which are then no codes.
// SetCellSize scales a node accepted here by the same amount on both axes, so that its proportions
// hold.
bool IsTwoDimensionalCode(const Node& node)
{
    const auto* code = dynamic_cast<const CGraphBarcodeComponent*>(&node);
    return code != nullptr && !code->IsNotIDMatrix();
}

// Scales a cell component inside its cell through the editor's scale.
void ScaleInCell(Node& node, double fx, double fy, int handle, const std::array<int, 4>& cell)
{
    const IntRect limit = AsIntRect(cell);
    qx::editor::ScaleComponent(&node, fx, fy, handle, &limit);
}

// The product is formed in double, narrowed to float and then rounded: 0.1 scaled by a third
// becomes 0.033333.
float Scaled(float value, double k) { return CMatrixGeometry::RoundTo6(static_cast<float>(value * k)); }

// ceil(count / group) in single precision; 0 groups without grouping.
int GroupCount(int count, int group)
{
    // Tested before the division, since dividing by a group of 0 gives infinity or NaN, and
    // converting either to int is undefined.
    if (group == 0)
        return 0;
    return static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(group)));
}

}  // namespace

// The method is const but the record it returns is writable. It may be null, so callers here test
// it before they touch a setting.
CGraphMatrixProperties* CMatrixGeometry::EditSettings() const { return m_matrix.GetMatrixProperties(); }

// ------------------------------------------------------------------ the frame

void CMatrixGeometry::InitFromRectangle(int left, int bottom, int right, int top)
{
    // The frame is set even when there is no settings record; only the grid values below depend on
    // one.
    SetFramePoints(left, bottom, right, top);
    CGraphMatrixProperties* s = EditSettings();
    if (s == nullptr)
        return;
    s->SetInt(CGraphMatrixProperties::kColumns, 3);
    s->SetInt(CGraphMatrixProperties::kRows, 3);
    // The margin takes whatever the rounded unit leaves over, so that the total still matches the
    // rectangle. For 100000 units the unit is 0.526316, the cell 2.63158 and the margin (10 -
    // 7.89474 - 1.052632) / 2 = 0.526314 instead of another 0.526316.
    const auto divide = [](float size, float& cell, float& gap, float& margin) {
        const float unit = RoundTo6(size / 190000.0f);
        cell = 5.0f * unit;
        gap = unit;
        margin = RoundTo6((size / 10000.0f - 3.0f * cell - 2.0f * unit) * 0.5f);
    };
    // Edges must come in order: with top below bottom, or right below left, the derived lengths
    // turn negative.
    divide(static_cast<float>(top - bottom), s->fCellHeight, s->fOffsetCellToCellY, s->fOffsetCellToFrameY);
    divide(static_cast<float>(right - left), s->fCellWidth, s->fOffsetCellToCellX, s->fOffsetCellToFrameX);
    s->nCellOrientation = 0;
    s->nGroupX = s->nGroupY = 0;
    s->fInterleaveX = s->fInterleaveY = 0.0f;
    s->nReferencePoint = 0;
    s->fOffsetGroupX = s->fOffsetGroupY = 0.0f;
    // Nine empty cells.
    m_matrix.Cells().CreateEmptyCells();
    CGraphMatrixProperties::InitPropertyTable();
}

void CMatrixGeometry::SetFramePoints(int left, int bottom, int right, int top)
{
    // The corner order is fixed as lower left, upper left, upper right, lower right. AdjustFrame
    // and SetTotalSize move edges by these indices, so it must not change. Points beyond the
    // fourth are dropped.
    std::vector<IntPoint> points = m_matrix.GetPoints();
    points.resize(4);
    points[0] = {left, bottom};
    points[1] = {left, top};
    points[2] = {right, top};
    points[3] = {right, bottom};
    m_matrix.SetPoints(std::move(points));
}

void CMatrixGeometry::SetFrameRectangle(int left, int bottom, int right, int top)
{
    m_matrix.SetPoints(std::vector<IntPoint>(4));
    SetFramePoints(left, bottom, right, top);
    m_matrix.RecomputeRegion(true);
}

void CMatrixGeometry::SetStatementValues(const std::array<double, 22>& v)
{
    CGraphMatrixProperties* s = EditSettings();
    if (s == nullptr)
        return;
    // Both readers take the 1-based place, so i(1) reads v[0]. The integer one cuts towards zero
    // (2.9 gives 2) and needs a value that fits 32 bits, because the conversion is undefined
    // otherwise.
    const auto i = [&](int k) { return static_cast<std::int32_t>(v[static_cast<std::size_t>(k - 1)]); };
    const auto f = [&](int k) { return static_cast<float>(v[static_cast<std::size_t>(k - 1)]); };
    // A negative count is stored as 0, so later code does not meet one from a statement.
    s->SetInt(CGraphMatrixProperties::kColumns, std::max(i(1), 0));
    s->SetInt(CGraphMatrixProperties::kRows, std::max(i(2), 0));
    s->fCellWidth = f(3);
    s->fCellHeight = f(4);
    s->fOffsetCellToFrameX = f(5);
    s->fOffsetCellToFrameY = f(6);
    s->fOffsetCellToCellX = f(7);
    s->fOffsetCellToCellY = f(8);
    s->nCellOrientation = i(13);
    s->fInterleaveX = f(14);
    s->fInterleaveY = f(15);
    s->nGroupX = i(16);
    s->nGroupY = i(17);
    s->fOffsetGroupX = f(18);
    s->fOffsetGroupY = f(19);
    // The two axes use separate alignment codes, 1 and 2 for X, 3 and 4 for Y, as the mirroring in
    // SetTotalSize swaps them. Hence the different defaults.
    s->nGroupAlignmentX = i(20) == -1 ? 1 : i(20);
    s->nGroupAlignmentY = i(21) == -1 ? 3 : i(21);
    s->nMarkingOrder = i(22) == 0 ? CGraphMatrixProperties::kDefaultMarkingOrder : static_cast<std::uint32_t>(i(22));
    // The frame comes last because it recomputes the region, which should see the new settings.
    // Places 9 to 12 are left, bottom, right and top.
    SetFrameRectangle(i(9), i(10), i(11), i(12));
}

float CMatrixGeometry::GetTotalWidth() const
{
    // This is the single-precision twin of ExactTotalX, term by term, so a change to the sum
    // belongs in both. SetTotalSize takes its factor and ScaleAbout its reference size from here,
    // while ChangeGrid works with the exact one.
    const CGraphMatrixProperties& s = m_matrix.Settings();
    const float c = static_cast<float>(s.nColumns);
    const int groups = GroupCount(s.nColumns, s.nGroupX);
    const float groupTerm = s.nGroupX != 0 ? s.fOffsetGroupX * static_cast<float>(groups - 1) : 0.0f;
    // The sign of the interleave gives only its direction, so the absolute value adds to the size.
    // A row group size of 0 is below any positive row count, so the term then counts as well.
    const float interleave = s.nGroupY < s.nRows ? std::fabs(s.fInterleaveX) : 0.0f;
    return groupTerm + s.fOffsetCellToCellX * (c - 1) + 2 * s.fOffsetCellToFrameX + s.fCellWidth * c + interleave;
}

float CMatrixGeometry::GetTotalHeight() const
{
    const CGraphMatrixProperties& s = m_matrix.Settings();
    const float r = static_cast<float>(s.nRows);
    const int groups = GroupCount(s.nRows, s.nGroupY);
    const float groupTerm = s.nGroupY != 0 ? s.fOffsetGroupY * static_cast<float>(groups - 1) : 0.0f;
    // The roles are crossed: the vertical interleave depends on how the columns are grouped, not
    // the rows.
    const float interleave = s.nGroupX < s.nColumns ? std::fabs(s.fInterleaveY) : 0.0f;
    return groupTerm + s.fOffsetCellToCellY * (r - 1) + 2 * s.fOffsetCellToFrameY + s.fCellHeight * r + interleave;
}

int CMatrixGeometry::RotateReferencePoint(int point, double degrees)
{
    // Columns: the quarter turns 1, 2, 3.
    static constexpr int kTable[9][3] = {
        {6, 8, 2}, {3, 7, 5}, {0, 6, 8}, {7, 5, 1}, {4, 4, 4}, {1, 3, 7}, {8, 2, 0}, {5, 1, 3}, {2, 0, 6},
    };
    // Also protects the table index. A point out of range comes back unchanged, and AdjustFrame
    // rejects it itself; angles below 90, negative ones included, and from 360 on count as not
    // turned.
    if (point < 0 || point > 8 || degrees < 90.0 || degrees >= 360.0)
        return point;
    // Angles between quarter turns use the last quarter passed, so 135 reads the 90 degree column.
    // There, point 0, the visible lower-left corner, becomes 6, the upper-left corner of the
    // unrotated frame.
    const int turn = degrees < 180.0 ? 0 : (degrees < 270.0 ? 1 : 2);
    return kTable[point][turn];
}

void CMatrixGeometry::AdjustFrame(int point, float dx, float dy, double degrees)
{
    const int p = RotateReferencePoint(point, degrees);
    if (p < 0 || p > 8)
        return;
    // Only the points change here, without a new region, so the caller has to recompute the region
    // afterwards. Negative dx or dy shrinks the frame.
    std::vector<IntPoint> pts = m_matrix.GetPoints();
    if (pts.size() < 4)
        return;
    if (dx != 0.0f) {
        const int d = static_cast<int>(dx);
        // The remainder is the column of the fixed point: 0 keeps the left edge and moves the
        // right one, 2 the reverse. With point 0 and dx 200, the right edge goes up by 200.
        switch (p % 3) {
        case 0: pts[3].x += d, pts[2].x = pts[3].x; break;
        case 1: {
            // With the centre fixed, both edges move by the same whole number of units, so a
            // change of 5 moves each by 2.
            const int h = d / 2;
            pts[1].x -= h, pts[0].x = pts[1].x;
            pts[3].x += h, pts[2].x = pts[3].x;
            break;
        }
        default: pts[1].x -= d, pts[0].x = pts[1].x; break;
        }
    }
    if (dy != 0.0f) {
        const int d = static_cast<int>(dy);
        // The quotient is the row of the fixed point: 0 keeps the lower edge, 1 the middle, 2 the
        // upper edge.
        switch (p / 3) {
        case 0: pts[2].y += d, pts[1].y = pts[2].y; break;
        case 1: {
            const int h = d / 2;
            pts[3].y -= h, pts[0].y = pts[3].y;
            pts[2].y += h, pts[1].y = pts[2].y;
            break;
        }
        default: pts[3].y -= d, pts[0].y = pts[3].y; break;
        }
    }
    m_matrix.SetPoints(std::move(pts));
}

float CMatrixGeometry::RoundTo6(float value)
{
    // Seven decimals (C locale), the last one dropped and rounded half away from zero.
    std::string text = qx::FormatFixed(static_cast<double>(value), 7);
    if (text.empty())
        return value;
    // The seventh decimal decides the rounding and is blanked before parsing: 0.1234567 is read
    // back as 0.123456, and the 7 then adds 0.000001 to give 0.123457.
    const char digit = text.back();
    text.back() = '0';
    double rounded = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), rounded);
    // A text that does not parse to its end leaves the value unrounded instead of returning part
    // of a number.
    if (ec != std::errc() || end != text.data() + text.size())
        return value;
    // The sign comes from the parsed number, so negative values round away from zero too. This
    // holds even for a negative zero: -0.0000007 is read as -0.0 and becomes -0.000001.
    if (digit > '4')
        rounded += std::copysign(0.000001, rounded);
    return static_cast<float>(rounded);
}

CMatrixGeometry::Shape CMatrixGeometry::GetShape() const
{
    Shape shape;
    shape.points = m_matrix.GetPoints();
    shape.transform = m_matrix.GetTransform();
    // The settings are copied, so later changes to the matrix do not reach a shape already taken.
    shape.settings = std::make_shared<const CGraphMatrixProperties>(m_matrix.Settings());
    return shape;
}

void CMatrixGeometry::SetShape(const Shape& shape)
{
    // Taken before anything moves, because the place the matrix leaves is what is handed to
    // SetPreviousBounds at the end.
    const IntRect bounds = m_matrix.GetBounds();
    // A shape without settings, such as a default-constructed one, restores only the frame and the
    // transform.
    if (CGraphMatrixProperties* s = EditSettings(); s != nullptr && shape.settings != nullptr)
        s->CopyValues(shape.settings.get(), 0);
    m_matrix.SetPoints(shape.points);
    m_matrix.SetTransform(shape.transform);
    CGraphMatrixProperties::InitPropertyTable();
    m_matrix.RecomputeRegion(true);
    m_matrix.SetPreviousBounds(bounds);
}

void CMatrixGeometry::ResetScaling()
{
    m_bResetScaleRef = false;
    m_fRefWidth = m_fRefHeight = 0.0f;
    m_bScaling = false;
    m_fScalePass = 0.0f;
    m_bAnchorByEdge = true;
    m_bMirrored = false;
}

// ------------------------------------------------------------------ common steps of a change

void CMatrixGeometry::MoveContentWithCells(const std::vector<Rect4>& before, int beforeColumns,
                                           const std::vector<Rect4>& after, int afterColumns)
{
    // The column counts serve as divisors below, and a grid without columns has no content to
    // match.
    if (beforeColumns <= 0 || afterColumns <= 0)
        return;
    // The old row count follows from the length of the list, so before must be complete, row after
    // row.
    const int beforeRows = static_cast<int>(before.size()) / beforeColumns;
    const std::vector<CMatrixCells::CellList>& cells = m_matrix.GetCells();
    for (std::size_t i = 0; i < cells.size() && i < after.size(); ++i) {
        // Cells are matched by row and column, not by index. When 3 columns grow to 4, new index 5
        // is row 1, column 1, and its old rectangle is at 1 * 3 + 1 = 4. The cell lists must
        // already have the new shape here.
        const int r = static_cast<int>(i) / afterColumns, c = static_cast<int>(i) % afterColumns;
        // A cell that did not exist before has no old rectangle to move from.
        if (r >= beforeRows || c >= beforeColumns)
            continue;
        const Rect4& was = before[static_cast<std::size_t>(r * beforeColumns + c)];
        const Rect4& now = after[i];
        // The move is that of the rectangle's lower-left corner, so content keeps its distance
        // from that corner and its size.
        for (const auto& node : cells[i])
            Shift(*node, now[0] - was[0], now[1] - was[1]);
    }
}

template <class Change>
void CMatrixGeometry::ChangeGrid(Change change)
{
    CGraphMatrixProperties* s = EditSettings();
    if (s == nullptr)
        return;
    // Totals, column count and rectangles must be read before the change, which overwrites the
    // values they come from.
    const double width = ExactTotalX(*s), height = ExactTotalY(*s);
    const int columns = s->nColumns;
    const std::vector<Rect4> before = m_matrix.Layout().LocalCellRects();
    change(*s);
    // Rounding, not cutting, absorbs the error of the subtraction. A margin raised from 1 to 1.5
    // mm counts on both sides, so the width grows by 1 mm or 10000 units.
    const double dx = std::round((ExactTotalX(*s) - width) * kUnitsPerMm);
    const double dy = std::round((ExactTotalY(*s) - height) * kUnitsPerMm);
    // The frame must be adjusted before the rectangles are read again, so that they reflect both
    // the new frame and the new settings.
    AdjustFrame(s->nReferencePoint, static_cast<float>(dx), static_cast<float>(dy), m_matrix.GetRotation(false, false));
    MoveContentWithCells(before, columns, m_matrix.Layout().LocalCellRects(), s->nColumns);
    FinishChange();
}

void CMatrixGeometry::FinishChange()
{
    // SetCellSize, SetTotalSize and RotateCells run these steps themselves, because they must turn
    // the matrix back between the region and the template.
    CGraphMatrixProperties::InitPropertyTable();
    m_matrix.RecomputeRegion(true);
    m_matrix.RebuildTemplate();
}

int CMatrixGeometry::BeginUnrotated(PointF& corner)
{
    const int degrees = m_matrix.GetScaledRotation(false, false);
    // The corner is taken before the turn, and the same point has to go to EndUnrotated: the
    // bounds differ once the matrix is turned, and another centre would leave it displaced.
    const IntRect bounds = m_matrix.GetBounds();
    // The kit's top is the lower edge: (left, top) is the lower-left corner.
    corner = {static_cast<double>(bounds.left), static_cast<double>(bounds.top)};
    // The angle goes in as tenths of a degree. The qualified name calls the base class directly,
    // without virtual dispatch. Each path after this call must reach EndUnrotated, early returns
    // included.
    if (degrees != 0)
        m_matrix.CGraphTemplateComponent::Rotate(-degrees * 10, corner);
    return degrees;
}

void CMatrixGeometry::EndUnrotated(int degrees, PointF corner)
{
    if (degrees != 0)
        m_matrix.CGraphTemplateComponent::Rotate(degrees * 10, corner);
}

// ------------------------------------------------------------------ simple settings

void CMatrixGeometry::SetFrameOffsetX(float value)
{
    ChangeGrid([value](CGraphMatrixProperties& s) { s.fOffsetCellToFrameX = value; });
}

void CMatrixGeometry::SetFrameOffsetY(float value)
{
    ChangeGrid([value](CGraphMatrixProperties& s) { s.fOffsetCellToFrameY = value; });
}

void CMatrixGeometry::SetInterleave(bool x, float value)
{
    CGraphMatrixProperties* s = EditSettings();
    if (s == nullptr)
        return;
    float& field = x ? s->fInterleaveX : s->fInterleaveY;
    // With one group along the other axis the interleave shifts nothing.
    if (x ? s->nGroupY >= s->nRows : s->nGroupX >= s->nColumns) {
        // The total does not contain the interleave in this case, so the value is just stored and
        // neither frame nor content moves.
        field = value;
        return;
    }
    // A change of sign shifts the other groups: back to none first.
    if ((field < 0 && value > 0) || (field > 0 && value < 0))
        SetInterleave(x, 0.0f);
    // Going from 2 to -2, the nested call has shrunk the frame by 2 mm and this one grows it by 2
    // again; in one step the totals would be equal. The nested call gets 0, which fails both sign
    // tests, so it goes no deeper.
    ChangeGrid([x, value](CGraphMatrixProperties& r) { (x ? r.fInterleaveX : r.fInterleaveY) = value; });
}

void CMatrixGeometry::SetInterleaveX(float value) { SetInterleave(true, value); }
void CMatrixGeometry::SetInterleaveY(float value) { SetInterleave(false, value); }

void CMatrixGeometry::SetGroupX(int value)
{
    // Column grouping also decides whether the vertical interleave counts: once the group reaches
    // the column count, that term leaves the total height. One call can therefore change the frame
    // in both directions.
    ChangeGrid([value](CGraphMatrixProperties& s) { s.nGroupX = value; });
}

void CMatrixGeometry::SetGroupY(int value)
{
    ChangeGrid([value](CGraphMatrixProperties& s) { s.nGroupY = value; });
}

void CMatrixGeometry::SetGroupOffsetX(float value)
{
    CGraphMatrixProperties* s = EditSettings();
    // Without grouping the gap is not part of the total, so it is stored for later use and the
    // grid stays as it is.
    if (s != nullptr && s->nGroupX == 0) {
        s->fOffsetGroupX = value;
        return;
    }
    ChangeGrid([value](CGraphMatrixProperties& r) { r.fOffsetGroupX = value; });
}

void CMatrixGeometry::SetGroupOffsetY(float value)
{
    CGraphMatrixProperties* s = EditSettings();
    if (s != nullptr && s->nGroupY == 0) {
        s->fOffsetGroupY = value;
        return;
    }
    ChangeGrid([value](CGraphMatrixProperties& r) { r.fOffsetGroupY = value; });
}

void CMatrixGeometry::SetCellToCellOffsetX(float value)
{
    // Content of a turned matrix moves along the matrix's own axes, as its cells do.
    const CGraphMatrixProperties& s = m_matrix.Settings();
    // Keeps the sum of cell gap and a negative group gap from falling below zero, so groups do not
    // overlap. With group gap -2, a new cell gap of 1 first raises the group gap to -1, and the
    // sum is 0.
    if (s.fOffsetGroupX < 0 && value < -s.fOffsetGroupX)
        SetGroupOffsetX(-value);
    ChangeGrid([value](CGraphMatrixProperties& r) { r.fOffsetCellToCellX = value; });
}

void CMatrixGeometry::SetCellToCellOffsetY(float value)
{
    const CGraphMatrixProperties& s = m_matrix.Settings();
    if (s.fOffsetGroupY < 0 && value < -s.fOffsetGroupY)
        SetGroupOffsetY(-value);
    ChangeGrid([value](CGraphMatrixProperties& r) { r.fOffsetCellToCellY = value; });
}

// ------------------------------------------------------------------ counts and order

void CMatrixGeometry::SetRowCount(int count)
{
    if (count < 0)
        return;
    CMatrixCells& cells = m_matrix.Cells();
    cells.ResetActiveCell();
    const IntRect bounds = m_matrix.GetBounds();
    // The lists are resized inside the change, so they already fit the new grid when ChangeGrid
    // moves the content with its cells.
    ChangeGrid([&cells, count](CGraphMatrixProperties& s) {
        const int columns = s.nColumns;
        s.SetInt(CGraphMatrixProperties::kRows, count);
        cells.ResizeRows(columns, count);
    });
    m_matrix.SetPreviousBounds(bounds);
}

void CMatrixGeometry::SetColumnCount(int count)
{
    if (count < 0)
        return;
    CMatrixCells& cells = m_matrix.Cells();
    cells.ResetActiveCell();
    const IntRect bounds = m_matrix.GetBounds();
    ChangeGrid([&cells, count](CGraphMatrixProperties& s) {
        // The old column count is saved before it is overwritten, because resizing columns needs
        // both counts to regroup a list stored row by row.
        const int columns = s.nColumns;
        s.SetInt(CGraphMatrixProperties::kColumns, count);
        cells.ResizeColumns(columns, count, s.nRows);
    });
    m_matrix.SetPreviousBounds(bounds);
}

// ------------------------------------------------------------------ cell size

void CMatrixGeometry::SetCellWidth(float value, bool adjust) { SetCellSize(true, value, adjust); }
void CMatrixGeometry::SetCellHeight(float value, bool adjust) { SetCellSize(false, value, adjust); }

void CMatrixGeometry::SetCellSize(bool x, float value, bool adjust)
{
    CGraphMatrixProperties* s = EditSettings();
    if (s == nullptr)
        return;
    PointF corner;
    const int degrees = BeginUnrotated(corner);
    float& field = x ? s->fCellWidth : s->fCellHeight;
    // field refers into the settings record, so the old size must be copied before the assignment
    // below.
    const float old = field;
    const std::vector<Rect4> before = m_matrix.Layout().LocalCellRects();
    // Only the cell term of the total changes, so its difference is enough: 3 columns going from 5
    // to 6 mm widen the frame by 30000 units.
    const double delta = (static_cast<double>(value) - old) * (x ? s->nColumns : s->nRows) * kUnitsPerMm;
    // The matrix now stands at 0 degrees, so the angle saved by BeginUnrotated is passed on to
    // find the visible reference point.
    AdjustFrame(s->nReferencePoint, x ? static_cast<float>(std::round(delta)) : 0.0f,
                x ? 0.0f : static_cast<float>(std::round(delta)), degrees);
    field = value;
    CGraphMatrixProperties::InitPropertyTable();
    m_matrix.RecomputeRegion(true);
    // A size of 0 gives no ratio: the content stays as it is.
    if (adjust && old != 0.0f) {
        // Without adjust, content is neither scaled nor moved with its cell. With it, going from 5
        // to 10 mm gives k = 2, and a left edge 1000 units inside its cell ends up 2000 units
        // inside.
        const double k = static_cast<double>(value) / old;
        const std::vector<Rect4> after = m_matrix.Layout().LocalCellRects();
        const std::vector<CMatrixCells::CellList>& content = m_matrix.GetCells();
        for (std::size_t i = 0; i < content.size() && i < after.size() && i < before.size(); ++i) {
            for (const auto& node : content[i]) {
                node->RecomputeRegion(false);
                const IntRect b = node->GetBounds();
                const bool code = IsTwoDimensionalCode(*node);
                if (x) {
                    // The distance of the left edge from the cell's left edge scales.
                    const double at = after[i][0] + (b.left - before[i][0]) * k;
                    Shift(*node, at - b.left, 0.0);
                    // A two-dimensional code takes the factor on both axes; other nodes change
                    // only along the resized one. The absolute value keeps a negative ratio from
                    // flipping the second axis.
                    ScaleInCell(*node, k, code ? std::fabs(k) : 1.0, 6, after[i]);
                } else {
                    // The distance of the upper edge from the cell's lower edge scales.
                    const double at = after[i][1] + (b.bottom - before[i][1]) * k;
                    Shift(*node, 0.0, at - b.bottom);
                    ScaleInCell(*node, code ? std::fabs(k) : 1.0, k, 6, after[i]);
                }
            }
        }
    }
    EndUnrotated(degrees, corner);
    m_matrix.RebuildTemplate();
}

// ------------------------------------------------------------------ total size

void CMatrixGeometry::SetTotalWidth(float width, int reference, bool scaleContent)
{
    SetTotalSize(true, width, reference, scaleContent);
}

void CMatrixGeometry::SetTotalHeight(float height, int reference, bool scaleContent)
{
    SetTotalSize(false, height, reference, scaleContent);
}

void CMatrixGeometry::SetTotalSize(bool x, float size, int reference, bool scaleContent)
{
    CGraphMatrixProperties* s = EditSettings();
    std::vector<qx::diagram::IntPoint> p = m_matrix.GetPoints();
    if (s == nullptr || p.size() < 4)
        return;
    const IntRect bounds = m_matrix.GetBounds();
    PointF corner;
    const int degrees = BeginUnrotated(corner);
    // Read again because turning the matrix back may have changed the points fetched above.
    p = m_matrix.GetPoints();
    int ref = RotateReferencePoint(reference == -1 ? s->nReferencePoint : reference, degrees);
    // Column (x) or row (y) of the reference: 0 keeps the left (lower) edge, 1 the
    // centre, 2 the right (upper) one.
    int side = x ? ((ref % 3) + 3) % 3 : std::clamp(ref / 3, 0, 2);
    // Kept before a mirrored frame collapses, since content positions are measured from this old
    // edge further down.
    const int oldLow = x ? p[0].x : p[0].y;
    const bool mirror = size < 0;
    if (mirror) {
        size = -size;
        // The frame collapses onto the fixed edge and opens to the other side.
        if (side == 0) {
            // A frame from 100 to 300 with its left edge fixed shrinks to 100 and counts as fixed
            // on the right, so the new one extends left from 100. With the centre fixed, nothing
            // collapses and the frame mirrors in place.
            if (x)
                p[2].x = p[3].x = p[0].x;
            else
                p[1].y = p[2].y = p[0].y;
            side = 2;
        } else if (side == 2) {
            if (x)
                p[0].x = p[1].x = p[3].x;
            else
                p[0].y = p[3].y = p[1].y;
            side = 0;
        }
    }
    const float total = x ? GetTotalWidth() : GetTotalHeight();
    // A grid of no size cannot be scaled to one.
    if (total == 0.0f) {
        // Nothing has been written yet, so turning the matrix back is all that is left to do.
        EndUnrotated(degrees, corner);
        return;
    }
    double k = size / total;
    if (x) {
        for (float* f : {&s->fCellWidth, &s->fOffsetCellToFrameX, &s->fOffsetCellToCellX, &s->fOffsetGroupX,
                         &s->fInterleaveX})
            *f = Scaled(*f, k);
    } else {
        for (float* f : {&s->fCellHeight, &s->fOffsetCellToFrameY, &s->fOffsetCellToCellY, &s->fOffsetGroupY,
                         &s->fInterleaveY})
            *f = Scaled(*f, k);
    }
    if (mirror) {
        if (x) {
            s->fInterleaveX = -s->fInterleaveX;
            if (s->nColumns % 2 == 0)
                s->fInterleaveY = -s->fInterleaveY;
            // Swaps the two codes of this axis; a value other than 1 becomes 1.
            s->nGroupAlignmentX = s->nGroupAlignmentX == 1 ? 2 : 1;
        } else {
            s->fInterleaveY = -s->fInterleaveY;
            if (s->nRows % 2 == 0)
                s->fInterleaveX = -s->fInterleaveX;
            s->nGroupAlignmentY = s->nGroupAlignmentY == 3 ? 4 : 3;
        }
    }
    // The frame follows the requested size itself, not the sum of the rounded lengths, which may
    // differ slightly. The 64-bit type keeps low + high from overflowing when the centre is taken.
    const long long extent = static_cast<long long>(static_cast<double>(size) * kUnitsPerMm);
    long long low = x ? p[0].x : p[0].y;
    long long high = x ? p[3].x : p[1].y;
    if (side == 1) {
        const long long centre = (low + high) / 2;
        low = centre - extent / 2;
        high = centre + extent / 2;
    } else if (side == 2) {
        low = high - extent;
    } else {
        high = low + extent;
    }
    if (x) {
        p[0].x = p[1].x = static_cast<int>(low);
        p[2].x = p[3].x = static_cast<int>(high);
    } else {
        p[0].y = p[3].y = static_cast<int>(low);
        p[1].y = p[2].y = static_cast<int>(high);
    }
    m_matrix.SetPoints(std::move(p));
    CGraphMatrixProperties::InitPropertyTable();
    m_matrix.RecomputeRegion(true);
    m_matrix.SetPreviousBounds(bounds);

    if (scaleContent) {
        if (mirror) {
            if (x)
                m_matrix.Cells().MirrorColumns();
            else
                m_matrix.Cells().MirrorRows();
            k = -k;
        }
        const std::vector<Rect4> cells = m_matrix.Layout().LocalCellRects();
        // A mirrored grid is measured down from its high edge, as k is negative. With the old low
        // edge at 0, a point at 1000, k = -2 and the new high edge at 40000, the point lands at
        // 38000.
        const int start = static_cast<int>(mirror ? high : low);
        const std::vector<CMatrixCells::CellList>& content = m_matrix.GetCells();
        for (std::size_t i = 0; i < content.size() && i < cells.size(); ++i) {
            for (const auto& node : content[i]) {
                node->RecomputeRegion(false);
                const bool free = CGraphTemplateComponent::CanScaleFreely(*node, false);
                const qx::diagram::IntPoint h = node->GetHandle(6);
                const int at = x ? h.x : h.y;
                const double moved = (at - oldLow) * k + start;
                Shift(*node, x ? moved - at : 0.0, x ? 0.0 : moved - at);
                double f = k;
                bool scale = true;
                // A component that cannot scale freely takes the factor on both axes, so scaling
                // it in both passes of ScaleAbout would apply two factors. The first pass only
                // moves it, or flips it at full size for a negative factor, and the second sets
                // its size.
                if (!free && m_fScalePass != 0.0f) {
                    // The larger factor's pass keeps such a component's size.
                    if (k < 0)
                        f = -1.0;
                    else
                        scale = false;
                } else if (k == 1.0) {
                    // The component has already been moved; with a factor of 1 there is nothing to
                    // scale.
                    scale = false;
                }
                if (!scale)
                    continue;
                const double other = free ? 1.0 : std::fabs(f);
                // After a first pass that mirrored, the second one scales from a different handle,
                // chosen by its axis.
                const int handle = m_bMirrored ? (x ? 0 : 4) : 6;
                ScaleInCell(*node, x ? f : other, x ? other : f, handle, cells[i]);
            }
        }
    }
    EndUnrotated(degrees, corner);
    m_matrix.RebuildTemplate();
}

// ------------------------------------------------------------------ free scaling

void CMatrixGeometry::ScaleAbout(double sx, double sy, PointF about)
{
    const float width = GetTotalWidth(), height = GetTotalHeight();
    float refWidth = width, refHeight = height;
    if (m_bResetScaleRef) {
        // A requested reset lasts for one scale: it uses the present size and leaves the stored
        // reference alone. It also does not set m_bScaling, so unless SetScaling was called,
        // ScaleAlong lets the content scale along.
        m_bResetScaleRef = false;
    } else {
        // The first scale of a run stores the size, and later factors refer to it rather than to
        // the last result: from 30 mm, 1.5 and then 2 give 45 and 60, not 90. The negated test
        // also replaces a NaN.
        if (!(m_fRefHeight > 0))
            m_fRefHeight = height;
        if (!(m_fRefWidth > 0))
            m_fRefWidth = width;
        refWidth = m_fRefWidth;
        refHeight = m_fRefHeight;
        m_bScaling = true;
    }
    // With a factor of 1 or -1 on either axis, no larger-factor pass is marked, so m_fScalePass
    // keeps its value.
    if (std::fabs(sx) == 1.0 || std::fabs(sy) == 1.0) {
        ScaleAlongX(sx, about.x, refHeight, refWidth);
        ScaleAlongY(sy, about.y, refHeight, refWidth);
    } else if (std::fabs(sy) > std::fabs(sx)) {
        m_fScalePass = 1.0f;
        ScaleAlongY(sy, about.y, refHeight, refWidth);
        // Set between the passes, because only the second one needs to know that the first has
        // mirrored.
        m_bMirrored = sy < 0;
        m_fScalePass = 0.0f;
        ScaleAlongX(sx, about.x, refHeight, refWidth);
    } else {
        m_fScalePass = 1.0f;
        ScaleAlongX(sx, about.x, refHeight, refWidth);
        m_bMirrored = sx < 0;
        m_fScalePass = 0.0f;
        ScaleAlongY(sy, about.y, refHeight, refWidth);
    }
    m_matrix.RecomputeRegion(true);
    // The flags return to their defaults, so SetAnchorByEdge(false) holds for a single scale. The
    // reference size stays until ResetScaling clears it.
    m_bAnchorByEdge = true;
    m_fScalePass = 0.0f;
    m_bScaling = false;
    m_bMirrored = false;
}

void CMatrixGeometry::ScaleAlongX(double factor, double anchor, float refHeight, float refWidth)
{
    ScaleAlong(true, factor, anchor, refHeight, refWidth);
}

void CMatrixGeometry::ScaleAlongY(double factor, double anchor, float refHeight, float refWidth)
{
    ScaleAlong(false, factor, anchor, refHeight, refWidth);
}

void CMatrixGeometry::ScaleAlong(bool x, double factor, double anchor, float refHeight, float refWidth)
{
    if (factor == 1.0)
        return;
    int reference = -1;
    if (m_bAnchorByEdge) {
        const IntRect b = m_matrix.GetBounds();
        // The kit's bottom is the upper edge.
        const double low = x ? b.left : b.top, high = x ? b.right : b.bottom;
        // The edge nearer to the anchor stays fixed, and a tie goes to the low edge. For x this
        // gives point 2 or 0, for y 6 or 0, all on the visible frame; SetTotalSize translates them
        // for a turned matrix.
        const bool nearHigh = std::fabs(high - anchor) < std::fabs(anchor - low);
        reference = x ? (nearHigh ? 2 : 0) : (nearHigh ? 6 : 0);
    }
    const double degrees = m_matrix.GetRotation(false, false);
    // After a quarter turn the visible x direction runs along the grid's height, so at 90 degrees
    // a scale along x sets the total height from refHeight.
    const bool quarter = (degrees >= 90 && degrees < 180) || (degrees >= 270 && degrees < 360);
    const bool content = !m_bScaling;
    if (x != quarter)
        SetTotalWidth(static_cast<float>(factor * refWidth), reference, content);
    else
        SetTotalHeight(static_cast<float>(factor * refHeight), reference, content);
}

// ------------------------------------------------------------------ cell orientation

void CMatrixGeometry::RotateCells(int degrees)
{
    CGraphMatrixProperties* s = EditSettings();
    if (s == nullptr)
        return;
    const IntRect bounds = m_matrix.GetBounds();
    PointF corner;
    const int turned = BeginUnrotated(corner);
    const std::vector<Rect4> before = m_matrix.Layout().LocalCellRects();
    const bool quarter = std::abs(degrees) == 90 || std::abs(degrees) == 270;
    if (quarter) {
        const double width = ExactTotalX(*s), height = ExactTotalY(*s);
        // The totals are taken on both sides of the swap. Four columns of 5 by 3 mm cells become 3
        // mm wide, which takes 8 mm off the width.
        std::swap(s->fCellWidth, s->fCellHeight);
        AdjustFrame(s->nReferencePoint, static_cast<float>(std::round((ExactTotalX(*s) - width) * kUnitsPerMm)),
                    static_cast<float>(std::round((ExactTotalY(*s) - height) * kUnitsPerMm)), 0.0);
    }
    // The angle keeps its sign and stays within -359 to 359: 300 + 90 becomes 30, and -300 - 90
    // becomes -30.
    int orientation = s->nCellOrientation + degrees;
    while (orientation > 359)
        orientation -= 360;
    while (orientation < -359)
        orientation += 360;
    s->nCellOrientation = orientation;
    const std::vector<Rect4> after = m_matrix.Layout().LocalCellRects();
    // Each cell's content turns about the old cell centre and moves with the centre.
    const std::vector<CMatrixCells::CellList>& content = m_matrix.GetCells();
    for (std::size_t i = 0; i < content.size() && i < before.size() && i < after.size(); ++i) {
        // Dividing by 2.0 keeps the half unit when the edges add up to an odd number.
        const PointF centre{(before[i][0] + before[i][2]) / 2.0, (before[i][1] + before[i][3]) / 2.0};
        const double dx = (after[i][0] + after[i][2]) / 2.0 - centre.x;
        const double dy = (after[i][1] + after[i][3]) / 2.0 - centre.y;
        for (const auto& node : content[i]) {
            // The turn must come before the shift, since the centre is that of the old cell;
            // content shifted first would swing around a point it has left. The angle is in tenths
            // of a degree.
            node->Rotate(degrees * 10, centre);
            Shift(*node, dx, dy);
        }
    }
    CGraphMatrixProperties::InitPropertyTable();
    m_matrix.RecomputeRegion(true);
    // The template is rebuilt only after the matrix is back at its own angle, so that it is built
    // from the final position.
    EndUnrotated(turned, corner);
    m_matrix.SetPreviousBounds(bounds);
    m_matrix.RebuildTemplate();
}
