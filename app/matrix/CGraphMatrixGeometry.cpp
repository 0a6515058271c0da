// Setting changes of a matrix that keep its content in place: the frame grows or
// shrinks about the reference point by the change of the grid's total size, and the
// content of every cell moves with its cell rectangle. Lengths derived by scaling are
// rounded to six decimals.
#include <algorithm>
#include <cmath>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/editorbase/IEditorSession.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrix/MatrixGrid.h"

using qx::diagram::IntRect;
using qx::diagram::Node;
using qx::diagram::PointF;

namespace {

// Resizes a cell matrix and carries its content along. Simple setting changes run through
// ChangeGrid, which measures the grid and its cell rectangles, applies the change, adjusts the
// frame, measures again and shifts each component by the move of its cell. Cell size, total size
// and cell orientation instead work between BeginUnrotated and EndUnrotated, because their
// arithmetic needs a frame parallel to the axes. ScaleAbout turns two factors into total sizes and
// steers SetTotalSize through member flags that it resets at its end. Settings are in mm, frame
// points and cell rectangles in layout units.
constexpr double kUnitsPerMm = 10000.0;

// The grid's total size along one axis (mm) in double precision, as the totals count
// it: group gaps only with grouping, the interleave while the other axis has more
// than one group.
double GridTotal(int count, int group, float groupGap, float gap, float margin, float cell, float interleave,
             bool interleaveCounts)
{
    const double n = count;
    // The last group may be partly filled, hence the rounding up: 6 columns in groups of 4 make 2
    // groups and one group gap. Group 0 means no grouping and also avoids the division by zero.
    const double groups = group != 0 ? std::ceil(static_cast<float>(count) / static_cast<float>(group)) : 0.0;
    const double groupTerm = group != 0 ? static_cast<double>(groupGap) * (groups - 1) : 0.0;
    // The cell gap is counted at group boundaries too, so a group gap adds to it. 6 cells of 10 in
    // groups of 4 with gap 2, margin 1 and group gap 3 give 3 + 10 + 2 + 60 = 75.
    return groupTerm + static_cast<double>(gap) * (n - 1) + 2.0 * margin + static_cast<double>(cell) * n +
           (interleaveCounts ? std::fabs(static_cast<double>(interleave)) : 0.0);
}

double ExactTotalX(const CGraphMatrixProperties& s)
{
    // The x interleave depends on the rows: it counts while a group is smaller than the row count,
    // which includes group 0 as soon as there is a row.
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

// The cast gives null for anything but a barcode, so other components answer false. SetCellSize
// uses this to scale such codes equally in both directions.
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

// Multiplies in double and narrows to float only before the rounding.
float Scaled(float value, double k) { return CGraphMatrixComponent::RoundTo6(static_cast<float>(value * k)); }

}  // namespace

// ------------------------------------------------------------------ common frame

std::vector<CGraphMatrixComponent::Rect4> CGraphMatrixComponent::LocalCellRects() const
{
    const std::vector<qx::diagram::IntPoint>& p = GetPoints();
    std::vector<Rect4> rects;
    // Without a complete frame the list is empty; the loops over the cells are bounded by its size
    // and then move nothing.
    if (p.size() < 4)
        return rects;
    // Points 0 and 2 are opposite corners; taking minimum and maximum keeps the rectangle ordered
    // as left, lower, right, upper however the points lie.
    const Rect4 frame{std::min(p[0].x, p[2].x), std::min(p[0].y, p[2].y), std::max(p[0].x, p[2].x),
                      std::max(p[0].y, p[2].y)};
    const qx::matrix::MatrixGrid grid(Settings(), frame);
    const int count = GetCellCount();
    rects.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        rects.push_back(grid.GetCellRect(i));
    return rects;
}

// Pairs cells by row and column, not by index, because a new column count renumbers them: going
// from 3 to 4 columns, new index 5 is row 1, column 1, which was index 4. The cell list must
// already have the new arrangement when this runs.
void CGraphMatrixComponent::MoveContentWithCells(const std::vector<Rect4>& before, int beforeColumns,
                                                 const std::vector<Rect4>& after, int afterColumns)
{
    if (beforeColumns <= 0 || afterColumns <= 0)
        return;
    const int beforeRows = static_cast<int>(before.size()) / beforeColumns;
    for (std::size_t i = 0; i < m_Cells.size() && i < after.size(); ++i) {
        const int r = static_cast<int>(i) / afterColumns, c = static_cast<int>(i) % afterColumns;
        // A cell that did not exist before has no old rectangle to measure a move from.
        if (r >= beforeRows || c >= beforeColumns)
            continue;
        const Rect4& was = before[static_cast<std::size_t>(r * beforeColumns + c)];
        const Rect4& now = after[i];
        // The move is that of the cell's lower-left corner; the component's distance from that
        // corner stays the same.
        for (const auto& node : m_Cells[i])
            Shift(*node, now[0] - was[0], now[1] - was[1]);
    }
}

// Applies one setting change with frame and content following. The callable may also rearrange the
// cell list, as the row and column counts do; it runs after the old sizes and rectangles are taken
// and before the new ones. Without a settings record nothing happens and the callable is not run.
template <class Change>
void CGraphMatrixComponent::ChangeGrid(Change change)
{
    CGraphMatrixProperties* s = GetMatrixProperties();
    if (s == nullptr)
        return;
    const double width = ExactTotalX(*s), height = ExactTotalY(*s);
    const int columns = s->nColumns;
    const std::vector<Rect4> before = LocalCellRects();
    change(*s);
    // Only the difference of the totals is converted and rounded to whole units, so a change that
    // leaves the total alone gives exactly 0.
    const double dx = std::round((ExactTotalX(*s) - width) * kUnitsPerMm);
    const double dy = std::round((ExactTotalY(*s) - height) * kUnitsPerMm);
    // The frame has to be adjusted before the rectangles are taken again, since the grid is laid
    // out inside it.
    AdjustFrame(s->nReferencePoint, static_cast<float>(dx), static_cast<float>(dy), GetRotation(false, false));
    MoveContentWithCells(before, columns, LocalCellRects(), s->nColumns);
    FinishChange();
}

// Comes last in a change, when settings, frame and content agree again, because the template is
// rebuilt from them.
void CGraphMatrixComponent::FinishChange()
{
    CGraphMatrixProperties::InitPropertyTable();
    RecomputeRegion(true);
    RebuildTemplate();
}

// Turns the matrix back to 0 degrees and returns the angle taken off, with the pivot in corner.
// Both must go unchanged to EndUnrotated, on early returns too, or the matrix stays unturned or
// ends up displaced.
int CGraphMatrixComponent::BeginUnrotated(PointF& corner)
{
    const int degrees = GetScaledRotation(false, false);
    const IntRect bounds = GetBounds();
    // The kit's top is the lower edge: (left, top) is the lower-left corner.
    corner = {static_cast<double>(bounds.left), static_cast<double>(bounds.top)};
    // The base class's Rotate is called by name, bypassing this class's override. It takes tenths
    // of a degree: 90 degrees are passed as -900.
    if (degrees != 0)
        CGraphTemplateComponent::Rotate(-degrees * 10, corner);
    return degrees;
}

void CGraphMatrixComponent::EndUnrotated(int degrees, PointF corner)
{
    if (degrees != 0)
        CGraphTemplateComponent::Rotate(degrees * 10, corner);
}

// ------------------------------------------------------------------ simple settings

void CGraphMatrixComponent::SetFrameOffsetX(float value)
{
    // The margin lies on both sides, so going from 1 to 1.5 mm widens the frame by 1 mm.
    ChangeGrid([value](CGraphMatrixProperties& s) { s.fOffsetCellToFrameX = value; });
}

void CGraphMatrixComponent::SetFrameOffsetY(float value)
{
    ChangeGrid([value](CGraphMatrixProperties& s) { s.fOffsetCellToFrameY = value; });
}

void CGraphMatrixComponent::SetInterleave(bool x, float value)
{
    CGraphMatrixProperties* s = GetMatrixProperties();
    if (s == nullptr)
        return;
    float& field = x ? s->fInterleaveX : s->fInterleaveY;
    // With one group along the other axis the interleave shifts nothing.
    if (x ? s->nGroupY >= s->nRows : s->nGroupX >= s->nColumns) {
        // The total ignores the interleave in this case, so the value is stored without touching
        // frame or content.
        field = value;
        return;
    }
    // A change of sign shifts the other groups: back to none first.
    if ((field < 0 && value > 0) || (field > 0 && value < 0))
        SetInterleave(x, 0.0f);
    // The recursive call above ends after one level, as a field of 0 has no sign to change. Going
    // from -2 to 3 therefore first takes 2 mm off the total and then adds 3.
    ChangeGrid([x, value](CGraphMatrixProperties& r) { (x ? r.fInterleaveX : r.fInterleaveY) = value; });
}

void CGraphMatrixComponent::SetInterleaveX(float value) { SetInterleave(true, value); }
void CGraphMatrixComponent::SetInterleaveY(float value) { SetInterleave(false, value); }

void CGraphMatrixComponent::SetGroupX(int value)
{
    // The number of groups changes the total: 6 columns in groups of 2 have two group gaps, in
    // groups of 3 only one, so the frame shrinks by one group gap.
    ChangeGrid([value](CGraphMatrixProperties& s) { s.nGroupX = value; });
}

void CGraphMatrixComponent::SetGroupY(int value)
{
    ChangeGrid([value](CGraphMatrixProperties& s) { s.nGroupY = value; });
}

void CGraphMatrixComponent::SetGroupOffsetX(float value)
{
    CGraphMatrixProperties* s = GetMatrixProperties();
    // Without grouping the group gap is not part of the total, so storing it is enough.
    if (s != nullptr && s->nGroupX == 0) {
        s->fOffsetGroupX = value;
        return;
    }
    ChangeGrid([value](CGraphMatrixProperties& r) { r.fOffsetGroupX = value; });
}

void CGraphMatrixComponent::SetGroupOffsetY(float value)
{
    CGraphMatrixProperties* s = GetMatrixProperties();
    if (s != nullptr && s->nGroupY == 0) {
        s->fOffsetGroupY = value;
        return;
    }
    ChangeGrid([value](CGraphMatrixProperties& r) { r.fOffsetGroupY = value; });
}

void CGraphMatrixComponent::SetCellToCellOffsetX(float value)
{
    // Content of a turned matrix moves along the matrix's own axes, as its cells do.
    const CGraphMatrixProperties& s = Settings();
    // The spacing at a group boundary is cell gap plus group gap; a negative group gap is cut back
    // so that the sum does not fall below 0. With a group gap of -3 and a new cell gap of 2, the
    // group gap becomes -2.
    if (s.fOffsetGroupX < 0 && value < -s.fOffsetGroupX)
        SetGroupOffsetX(-value);
    ChangeGrid([value](CGraphMatrixProperties& r) { r.fOffsetCellToCellX = value; });
}

void CGraphMatrixComponent::SetCellToCellOffsetY(float value)
{
    const CGraphMatrixProperties& s = Settings();
    if (s.fOffsetGroupY < 0 && value < -s.fOffsetGroupY)
        SetGroupOffsetY(-value);
    ChangeGrid([value](CGraphMatrixProperties& r) { r.fOffsetCellToCellY = value; });
}

// ------------------------------------------------------------------ counts and order

void CGraphMatrixComponent::SetRowCount(int count)
{
    if (count < 0)
        return;
    // The active index may not exist in the new grid, so the selection is dropped.
    m_nActiveCell = -1;
    // Taken before the change, as SetPreviousBounds needs the old extent afterwards.
    const IntRect bounds = GetBounds();
    // The list is resized inside the change so that the content move that follows sees the new
    // cells. Rows cut off are destroyed with their components.
    ChangeGrid([this, count](CGraphMatrixProperties& s) {
        const int columns = s.nColumns;
        s.SetInt(CGraphMatrixProperties::kRows, count);
        // Cells are stored row by row: rows come and go at the end.
        m_Cells.resize(static_cast<std::size_t>(std::max(columns, 0) * count));
    });
    SetPreviousBounds(bounds);
}

void CGraphMatrixComponent::SetColumnCount(int count)
{
    if (count < 0)
        return;
    m_nActiveCell = -1;
    const IntRect bounds = GetBounds();
    ChangeGrid([this, count](CGraphMatrixProperties& s) {
        // The old column count must be read before SetInt overwrites it; it is needed to find each
        // cell's old index.
        const int columns = s.nColumns, rows = std::max(s.nRows, 0);
        s.SetInt(CGraphMatrixProperties::kColumns, count);
        std::vector<CellList> cells(static_cast<std::size_t>(count * rows));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < std::min(columns, count); ++c) {
                // The index is worked out anew for each row: going from 3 to 2 columns, old index
                // 3 (row 1, column 0) becomes 2. Components are moved, not copied, and those of
                // dropped columns go with the old list.
                const std::size_t from = static_cast<std::size_t>(r * columns + c);
                if (from < m_Cells.size())
                    cells[static_cast<std::size_t>(r * count + c)] = std::move(m_Cells[from]);
            }
        m_Cells = std::move(cells);
    });
    SetPreviousBounds(bounds);
}

// Changes which cell holds which content, not the components' coordinates; SetTotalSize moves them
// afterwards with its negated factor.
void CGraphMatrixComponent::MirrorColumns()
{
    const int columns = Settings().nColumns;
    if (columns <= 0)
        return;
    for (std::size_t row = 0; row + static_cast<std::size_t>(columns) <= m_Cells.size(); row += columns)
        std::reverse(m_Cells.begin() + static_cast<std::ptrdiff_t>(row),
                     m_Cells.begin() + static_cast<std::ptrdiff_t>(row + columns));
    // The active cell follows its content: with 4 columns, index 5 (row 1, column 1) becomes 6
    // (row 1, column 2).
    if (m_nActiveCell >= 0)
        m_nActiveCell = m_nActiveCell - m_nActiveCell % columns + (columns - 1 - m_nActiveCell % columns);
    RebuildTemplate();
}

void CGraphMatrixComponent::MirrorRows()
{
    const int columns = Settings().nColumns;
    if (columns <= 0)
        return;
    const int rows = static_cast<int>(m_Cells.size()) / columns;
    // Stops at half the rows, since going on would swap them back; the middle row of an odd count
    // stays.
    for (int r = 0; r < rows / 2; ++r)
        std::swap_ranges(m_Cells.begin() + r * columns, m_Cells.begin() + (r + 1) * columns,
                         m_Cells.begin() + (rows - 1 - r) * columns);
    // With 3 rows of 4 columns, active index 1 becomes 2 x 4 + 1 = 9.
    if (m_nActiveCell >= 0 && m_nActiveCell < rows * columns)
        m_nActiveCell = (rows - 1 - m_nActiveCell / columns) * columns + m_nActiveCell % columns;
    RebuildTemplate();
}

// ------------------------------------------------------------------ cell size

void CGraphMatrixComponent::SetCellWidth(float value, bool adjust) { SetCellSize(true, value, adjust); }
void CGraphMatrixComponent::SetCellHeight(float value, bool adjust) { SetCellSize(false, value, adjust); }

// Changes one side of every cell and fits the frame to it. With adjust, the content's place and
// size follow the ratio of new to old; without it the content keeps its coordinates.
void CGraphMatrixComponent::SetCellSize(bool x, float value, bool adjust)
{
    CGraphMatrixProperties* s = GetMatrixProperties();
    if (s == nullptr)
        return;
    PointF corner;
    const int degrees = BeginUnrotated(corner);
    float& field = x ? s->fCellWidth : s->fCellHeight;
    const float old = field;
    const std::vector<Rect4> before = LocalCellRects();
    // The whole frame grows by the change of one cell times the count: 4 columns going from 10 to
    // 12.5 mm add 10 mm, 100000 units.
    const double delta = (static_cast<double>(value) - old) * (x ? s->nColumns : s->nRows) * kUnitsPerMm;
    AdjustFrame(s->nReferencePoint, x ? static_cast<float>(std::round(delta)) : 0.0f,
                x ? 0.0f : static_cast<float>(std::round(delta)), degrees);
    field = value;
    CGraphMatrixProperties::InitPropertyTable();
    RecomputeRegion(true);
    // A size of 0 gives no ratio: the content stays as it is.
    if (adjust && old != 0.0f) {
        const double k = static_cast<double>(value) / old;
        const std::vector<Rect4> after = LocalCellRects();
        for (std::size_t i = 0; i < m_Cells.size() && i < after.size() && i < before.size(); ++i) {
            for (const auto& node : m_Cells[i]) {
                node->RecomputeRegion(false);
                const IntRect b = node->GetBounds();
                const bool code = IsTwoDimensionalCode(*node);
                if (x) {
                    // The distance of the left edge from the cell's left edge scales.
                    const double at = after[i][0] + (b.left - before[i][0]) * k;
                    // With k = 1.25, a cell edge moving from 100000 to 125000 and a component at
                    // 120000, the new edge is 125000 + 20000 x 1.25 = 150000.
                    Shift(*node, at - b.left, 0.0);
                    // A two-dimensional code takes the factor in both directions, as a change of
                    // width alone would distort it; other components change along x only.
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
    RebuildTemplate();
}

// ------------------------------------------------------------------ total size

void CGraphMatrixComponent::SetTotalWidth(float width, int reference, bool scaleContent)
{
    SetTotalSize(true, width, reference, scaleContent);
}

void CGraphMatrixComponent::SetTotalHeight(float height, int reference, bool scaleContent)
{
    SetTotalSize(false, height, reference, scaleContent);
}

// Brings one axis to the given size by scaling its lengths, then sets the frame and, on request,
// the content. Reference -1 takes the one from the settings. A negative size mirrors the matrix
// along the axis to the size's absolute value.
void CGraphMatrixComponent::SetTotalSize(bool x, float size, int reference, bool scaleContent)
{
    CGraphMatrixProperties* s = GetMatrixProperties();
    std::vector<qx::diagram::IntPoint> p = GetPoints();
    if (s == nullptr || p.size() < 4)
        return;
    const IntRect bounds = GetBounds();
    PointF corner;
    const int degrees = BeginUnrotated(corner);
    // Read again because turning the matrix back may have changed the points.
    p = GetPoints();
    // The reference is given for the turned matrix and has to be mapped to the unturned frame used
    // below.
    int ref = RotateReferencePoint(reference == -1 ? s->nReferencePoint : reference, degrees);
    // Column (x) or row (y) of the reference: 0 keeps the left (lower) edge, 1 the
    // centre, 2 the right (upper) one.
    int side = x ? ((ref % 3) + 3) % 3 : std::clamp(ref / 3, 0, 2);
    // Kept from before any mirroring, as the content's distances are measured from the old lower
    // edge.
    const int oldLow = x ? p[0].x : p[0].y;
    const bool mirror = size < 0;
    if (mirror) {
        size = -size;
        // The frame collapses onto the fixed edge and opens to the other side.
        if (side == 0) {
            // Example: a frame from 0 to 400000 with the left edge fixed and a size of -20 mm
            // collapses to 0; with side now 2 it ends up from -200000 to 0.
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
        EndUnrotated(degrees, corner);
        return;
    }
    double k = size / total;
    if (x) {
        // Every length in the total along this axis gets the same factor, so the total scales with
        // it; counts and group sizes stay.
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
            // Mirroring an even count swaps even and odd columns (of 4, column 0 goes to 3), so
            // the sign of the other interleave flips; with an odd count (of 5, 0 goes to 4) it
            // stays.
            if (s->nColumns % 2 == 0)
                s->fInterleaveY = -s->fInterleaveY;
            s->nGroupAlignmentX = s->nGroupAlignmentX == 1 ? 2 : 1;
        } else {
            s->fInterleaveY = -s->fInterleaveY;
            if (s->nRows % 2 == 0)
                s->fInterleaveX = -s->fInterleaveX;
            s->nGroupAlignmentY = s->nGroupAlignmentY == 3 ? 4 : 3;
        }
    }
    // Wide integers keep the sums below from overflowing before the result is narrowed to the
    // point type.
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
    SetPoints(std::move(p));
    CGraphMatrixProperties::InitPropertyTable();
    RecomputeRegion(true);
    // These are the bounds from before the matrix was turned back, so they describe it as it
    // stood.
    SetPreviousBounds(bounds);

    if (scaleContent) {
        if (mirror) {
            // The content is handed to the mirrored cells first, so that each component is later
            // scaled against the rectangle of the cell it lands in.
            if (x)
                MirrorColumns();
            else
                MirrorRows();
            k = -k;
        }
        const std::vector<Rect4> cells = LocalCellRects();
        // The place where the old lower edge ends up: after mirroring that is the high side of the
        // new frame.
        const int start = static_cast<int>(mirror ? high : low);
        for (std::size_t i = 0; i < m_Cells.size() && i < cells.size(); ++i) {
            for (const auto& node : m_Cells[i]) {
                node->RecomputeRegion(false);
                const bool free = CanScaleFreely(*node, false);
                const qx::diagram::IntPoint h = node->GetHandle(6);
                const int at = x ? h.x : h.y;
                // In the example of a 40 mm frame mirrored to 20 mm, k is -0.5 and start 0, so a
                // handle at 100000 goes to -50000.
                const double moved = (at - oldLow) * k + start;
                Shift(*node, x ? moved - at : 0.0, x ? 0.0 : moved - at);
                double f = k;
                bool scale = true;
                // A component bound to its proportions is sized in one pass only, or both factors
                // would multiply. With factors 2 and 3 the pass for 3 just moves it, and the pass
                // for 2 scales both its directions by 2.
                if (!free && m_fScalePass != 0.0f) {
                    // The larger factor's pass keeps such a component's size.
                    if (k < 0)
                        f = -1.0;
                    else
                        scale = false;
                } else if (k == 1.0) {
                    scale = false;
                }
                if (!scale)
                    continue;
                const double other = free ? 1.0 : std::fabs(f);
                // When the first pass of ScaleAbout mirrored the content, the second one scales
                // about another handle.
                const int handle = m_bMirrored ? (x ? 0 : 4) : 6;
                ScaleInCell(*node, x ? f : other, x ? other : f, handle, cells[i]);
            }
        }
    }
    EndUnrotated(degrees, corner);
    RebuildTemplate();
}

// ------------------------------------------------------------------ free scaling

void CGraphMatrixComponent::ScaleAbout(double sx, double sy, PointF about)
{
    const float width = GetTotalWidth(), height = GetTotalHeight();
    float refWidth = width, refHeight = height;
    // The reset flag counts once: the current size is the base and, unless scaling was already on,
    // the content is scaled too. Otherwise the factors refer to the size remembered at the first
    // step, so 1.1 and then 1.2 on 40 mm give 44 and 48 mm, not 52.8.
    if (m_bResetScaleRef) {
        m_bResetScaleRef = false;
    } else {
        if (!(m_fRefHeight > 0))
            m_fRefHeight = height;
        if (!(m_fRefWidth > 0))
            m_fRefWidth = width;
        refWidth = m_fRefWidth;
        refHeight = m_fRefHeight;
        m_bScaling = true;
    }
    // With a factor of 1 or -1 at most one axis changes its size, so the order of the passes does
    // not matter.
    if (std::fabs(sx) == 1.0 || std::fabs(sy) == 1.0) {
        ScaleAlongX(sx, about.x, refHeight, refWidth);
        ScaleAlongY(sy, about.y, refHeight, refWidth);
    } else if (std::fabs(sy) > std::fabs(sx)) {
        // The larger factor goes first with the pass marked, which leaves the size of proportional
        // components to the smaller factor in the second pass.
        m_fScalePass = 1.0f;
        ScaleAlongY(sy, about.y, refHeight, refWidth);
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
    RecomputeRegion(true);
    // The flags hold for one call: an edge anchor switched off beforehand is on again for the next
    // scale.
    m_bAnchorByEdge = true;
    m_fScalePass = 0.0f;
    m_bScaling = false;
    m_bMirrored = false;
}

void CGraphMatrixComponent::ScaleAlongX(double factor, double anchor, float refHeight, float refWidth)
{
    ScaleAlong(true, factor, anchor, refHeight, refWidth);
}

void CGraphMatrixComponent::ScaleAlongY(double factor, double anchor, float refHeight, float refWidth)
{
    ScaleAlong(false, factor, anchor, refHeight, refWidth);
}

void CGraphMatrixComponent::ScaleAlong(bool x, double factor, double anchor, float refHeight, float refWidth)
{
    if (factor == 1.0)
        return;
    int reference = -1;
    if (m_bAnchorByEdge) {
        const IntRect b = GetBounds();
        // The kit's bottom is the upper edge.
        const double low = x ? b.left : b.top, high = x ? b.right : b.bottom;
        // The edge nearer to the anchor stays fixed, the low one on a tie. In SetTotalSize's
        // numbering 2 is the right column, 6 the upper row and 0 the low side of either.
        const bool nearHigh = std::fabs(high - anchor) < std::fabs(anchor - low);
        reference = x ? (nearHigh ? 2 : 0) : (nearHigh ? 6 : 0);
    }
    const double degrees = GetRotation(false, false);
    const bool quarter = (degrees >= 90 && degrees < 180) || (degrees >= 270 && degrees < 360);
    const bool content = !m_bScaling;
    // On a matrix turned by a quarter its own width runs along the other axis: at 90 degrees an x
    // factor of 2 doubles the height setting.
    if (x != quarter)
        SetTotalWidth(static_cast<float>(factor * refWidth), reference, content);
    else
        SetTotalHeight(static_cast<float>(factor * refHeight), reference, content);
}

// ------------------------------------------------------------------ cell orientation

void CGraphMatrixComponent::RotateCells(int degrees)
{
    CGraphMatrixProperties* s = GetMatrixProperties();
    if (s == nullptr)
        return;
    const IntRect bounds = GetBounds();
    PointF corner;
    const int turned = BeginUnrotated(corner);
    const std::vector<Rect4> before = LocalCellRects();
    // Only a quarter turn exchanges the cell's sides; other angles turn the content and leave grid
    // and frame alone.
    const bool quarter = std::abs(degrees) == 90 || std::abs(degrees) == 270;
    if (quarter) {
        const double width = ExactTotalX(*s), height = ExactTotalY(*s);
        std::swap(s->fCellWidth, s->fCellHeight);
        AdjustFrame(s->nReferencePoint, static_cast<float>(std::round((ExactTotalX(*s) - width) * kUnitsPerMm)),
                    static_cast<float>(std::round((ExactTotalY(*s) - height) * kUnitsPerMm)), 0.0);
    }
    int orientation = s->nCellOrientation + degrees;
    // Keeps the sum within -359 to 359 with its sign: 270 + 180 gives 90, -270 - 180 gives -90.
    while (orientation > 359)
        orientation -= 360;
    while (orientation < -359)
        orientation += 360;
    s->nCellOrientation = orientation;
    const std::vector<Rect4> after = LocalCellRects();
    // Each cell's content turns about the old cell centre and moves with the centre.
    for (std::size_t i = 0; i < m_Cells.size() && i < before.size() && i < after.size(); ++i) {
        const PointF centre{(before[i][0] + before[i][2]) / 2.0, (before[i][1] + before[i][3]) / 2.0};
        // A single cell of 10 x 20 at 0,0 that becomes 20 x 10 with its lower-left corner kept has
        // its centre go from 5,10 to 10,5, so its content moves by 5 and -5 after the turn.
        const double dx = (after[i][0] + after[i][2]) / 2.0 - centre.x;
        const double dy = (after[i][1] + after[i][3]) / 2.0 - centre.y;
        for (const auto& node : m_Cells[i]) {
            node->Rotate(degrees * 10, centre);
            Shift(*node, dx, dy);
        }
    }
    CGraphMatrixProperties::InitPropertyTable();
    RecomputeRegion(true);
    EndUnrotated(turned, corner);
    SetPreviousBounds(bounds);
    RebuildTemplate();
}
