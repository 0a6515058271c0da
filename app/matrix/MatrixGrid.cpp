/*
 * Turns a cell's row and column into an integer rectangle, and a point back into a cell index. The
 * group index of a row or column comes first; the interleave shifts and group gaps are derived
 * from it in millimetres, and the rectangle code scales them by kUnits and truncates. The hit test
 * runs the same rectangle code, so both agree on the edges. The total sizes are computed apart
 * from this, from settings alone, and need no grid object.
 */
#include "app/matrix/MatrixGrid.h"

#include <cmath>

#include "app/matrix/CGraphMatrixProperties.h"
#include "platform/diagram/Node.h"

namespace qx::matrix {

namespace {

constexpr double kUnits = 10000.0;

// The group of index i among count entries in groups of size, counted from the far
// edge: ceil(count / size) - 1 - ((count - i - 1) div size), the quotient in single
// precision.
int GroupFromFarEdge(int i, int count, int size)
{
    // With count 10 and size 4 there are 3 groups: entries 0 and 1 form the partial group 0, 2 to
    // 5 group 1 and 6 to 9 group 2.
    const int groups = static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(size)));
    return groups - 1 - (count - i - 1) / size;
}

int Trunc(double v) { return static_cast<int>(std::trunc(v)); }

float Total(int count, int group, float groupGap, float gap, float margin, float cell, float interleave)
{
    const int size = group != 0 ? group : 1;
    const int groups = static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(size)));
    // Gaps lie between groups, so 10 entries in groups of 4 add two of them; without grouping the
    // gap setting is ignored.
    const float groupTerm = group != 0 ? static_cast<float>(groups - 1) * groupGap : 0.0f;
    const float n = static_cast<float>(count);
    return groupTerm + gap * (n - 1) + 2 * margin + cell * n + std::fabs(interleave);
}

}  // namespace

void ShiftComponent(qx::diagram::Node& node, double dx, double dy)
{
    // Leaves a node that has no transform without one instead of storing an identity.
    if (dx == 0.0 && dy == 0.0)
        return;
    qx::diagram::Xform t = node.GetLocalXform();
    t.dx = static_cast<float>(t.dx + dx);
    t.dy = static_cast<float>(t.dy + dy);
    node.SetTransform(t);
}

// Keeps a reference to the settings, which must outlive the grid, but copies the counts and group
// sizes. A group size of 0 becomes 1, which keeps the divisions valid and makes each row or column
// its own group.
MatrixGrid::MatrixGrid(const CGraphMatrixProperties& s, const std::array<int, 4>& bounds)
    : m_settings(s),
      m_left(bounds[0]),
      m_top(bounds[3]),
      m_columns(s.nColumns),
      m_rows(s.nRows),
      m_groupX(s.nGroupX != 0 ? s.nGroupX : 1),
      m_groupY(s.nGroupY != 0 ? s.nGroupY : 1)
{
}

int MatrixGrid::GetGroupColumn(int c) const
{
    return m_settings.nGroupAlignmentX == 1 ? c / m_groupX : GroupFromFarEdge(c, m_columns, m_groupX);
}

int MatrixGrid::GetGroupRow(int r) const
{
    return m_settings.nGroupAlignmentY == 3 ? r / m_groupY : GroupFromFarEdge(r, m_rows, m_groupY);
}

// A positive interleave moves row groups 0, 2, 4 and a negative one groups 1, 3, 5, both to the
// right by its absolute value. A single group has nothing to alternate with and stays put.
double MatrixGrid::GetShiftX(int r) const
{
    const float i = m_settings.fInterleaveX;
    if (m_settings.nGroupY >= m_rows)
        return 0.0;
    const bool even = GetGroupRow(r) % 2 == 0;
    return (i > 0 && even) || (i < 0 && !even) ? std::fabs(i) : 0.0;
}

// The parity is the reverse of GetShiftX: a positive interleave moves the odd column groups down,
// a negative one the even groups.
double MatrixGrid::GetShiftY(int c) const
{
    const float i = m_settings.fInterleaveY;
    if (m_settings.nGroupX >= m_columns)
        return 0.0;
    const bool odd = GetGroupColumn(c) % 2 != 0;
    return (i > 0 && odd) || (i < 0 && !odd) ? std::fabs(i) : 0.0;
}

double MatrixGrid::GetGroupGapX(int c) const
{
    return m_settings.nGroupX != 0 ? static_cast<double>(m_settings.fOffsetGroupX) * GetGroupColumn(c) : 0.0;
}

double MatrixGrid::GetGroupGapY(int r) const
{
    return m_settings.nGroupY != 0 ? static_cast<double>(m_settings.fOffsetGroupY) * GetGroupRow(r) : 0.0;
}

int MatrixGrid::TopOf(int r, double shiftY) const
{
    const CGraphMatrixProperties& s = m_settings;
    // With a frame offset of 2, height 5 and cell gap 1, row 3 lies 20000 + 3 * 60000 = 200000
    // units below m_top.
    return Trunc(m_top - (s.fOffsetCellToFrameY + shiftY + GetGroupGapY(r)) * kUnits -
                 (static_cast<double>(s.fCellHeight) + s.fOffsetCellToCellY) * kUnits * r);
}

std::array<int, 4> MatrixGrid::GetCellRect(int r, int c) const
{
    const CGraphMatrixProperties& s = m_settings;
    const int x0 = Trunc(m_left + (s.fOffsetCellToFrameX + GetShiftX(r) + GetGroupGapX(c)) * kUnits +
                         (static_cast<double>(s.fCellWidth) + s.fOffsetCellToCellX) * kUnits * c);
    const int y1 = TopOf(r, GetShiftY(c));
    // Bottom and right are measured from the truncated y1 and x0, not from the exact position, so
    // rounding does not build up across the cell.
    return {x0, Trunc(y1 - static_cast<double>(s.fCellHeight) * kUnits),
            Trunc(x0 + static_cast<double>(s.fCellWidth) * kUnits), y1};
}

std::array<int, 4> MatrixGrid::GetCellRect(int index) const
{
    if (m_columns <= 0)
        return {0, 0, 0, 0};
    return GetCellRect(index / m_columns, index % m_columns);
}

int MatrixGrid::HitTest(int x, int y) const
{
    if (m_columns <= 0 || m_rows <= 0)
        return -1;
    const double height = static_cast<double>(m_settings.fCellHeight) * kUnits;
    const double shift = std::fabs(m_settings.fInterleaveY);
    for (int r = 0; r < m_rows; ++r) {
        // A column's top is one of two: unshifted or moved down by the interleave.
        bool maybe = false;
        // Both candidates are tried because the column is not known yet; the exact test below
        // settles it. With interleave a point may pass this check for two neighbouring rows, so a
        // miss in one must not end the search.
        for (double s : {0.0, shift}) {
            const int top = TopOf(r, s);
            if (Trunc(top - height) <= y && y < top)
                maybe = true;
        }
        if (!maybe)
            continue;
        for (int c = 0; c < m_columns; ++c) {
            const auto [left, bottom, right, top] = GetCellRect(r, c);
            if (left <= x && x < right && bottom <= y && y < top)
                return r * m_columns + c;
        }
    }
    return -1;
}

float MatrixGrid::TotalX(const CGraphMatrixProperties& s)
{
    return Total(s.nColumns, s.nGroupX, s.fOffsetGroupX, s.fOffsetCellToCellX, s.fOffsetCellToFrameX, s.fCellWidth,
                 s.fInterleaveX);
}

float MatrixGrid::TotalY(const CGraphMatrixProperties& s)
{
    return Total(s.nRows, s.nGroupY, s.fOffsetGroupY, s.fOffsetCellToCellY, s.fOffsetCellToFrameY, s.fCellHeight,
                 s.fInterleaveY);
}

}  // namespace qx::matrix
