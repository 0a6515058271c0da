// Where the cells of a matrix lie: cell rectangles, the hit test, fitting content
// into a cell, the size limits and the scale clamp.
#include "app/matrix/MatrixLayout.h"

#include <algorithm>
#include <cmath>

#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrix/MatrixGrid.h"

using qx::diagram::IntPoint;

// The grid is laid into the bounds, which match the frame only while the matrix is not turned;
// hence the zero rectangle for a turned one.
CMatrixLayout::Rect4 CMatrixLayout::GetCellRect(int index) const
{
    if (m_matrix.GetScaledRotation(false, false) != 0 || index < 0 || index >= m_matrix.GetCellCount())
        return {0, 0, 0, 0};
    const qx::matrix::MatrixGrid grid(m_matrix.Settings(), GetLayoutBounds());
    return grid.GetCellRect(index);
}

int CMatrixLayout::HitTest(IntPoint point) const
{
    if (m_matrix.GetScaledRotation(false, false) != 0 || m_matrix.GetCellCount() == 0)
        return -1;
    const qx::matrix::MatrixGrid grid(m_matrix.Settings(), GetLayoutBounds());
    return grid.HitTest(point.x, point.y);
}

// Works from the frame points instead of the bounds, so it also serves a turned matrix. Points 0
// and 2 are opposite corners, and min and max make their order irrelevant. With fewer than four
// points the result is empty, so callers must not assume one entry per cell.
std::vector<CMatrixLayout::Rect4> CMatrixLayout::LocalCellRects() const
{
    const std::vector<IntPoint>& p = m_matrix.GetPoints();
    std::vector<Rect4> rects;
    if (p.size() < 4)
        return rects;
    const Rect4 frame{std::min(p[0].x, p[2].x), std::min(p[0].y, p[2].y), std::max(p[0].x, p[2].x),
                      std::max(p[0].y, p[2].y)};
    const qx::matrix::MatrixGrid grid(m_matrix.Settings(), frame);
    const int count = m_matrix.GetCellCount();
    rects.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        rects.push_back(grid.GetCellRect(i));
    return rects;
}

CMatrixLayout::Rect4 CMatrixLayout::GetLayoutBounds() const
{
    const qx::diagram::IntRect b = m_matrix.GetBounds();
    // The kit's rectangle keeps the smaller y in top.
    return {b.left, b.top, b.right, b.bottom};
}

IntPoint CMatrixLayout::GetReferencePosition() const
{
    const auto [left, bottom, right, top] = GetLayoutBounds();
    const int p = m_matrix.Settings().nReferencePoint;
    // The reference point counts from the lower left, three to a row: 5 gives column 2 and row 1,
    // the middle of the right edge. Adding 3 before the second remainder keeps the column in 0 to
    // 2 for a negative number.
    const int column = ((p % 3) + 3) % 3;
    const int row = p / 3;
    IntPoint at;
    at.x = column == 0 ? left : (column == 1 ? (left + right) / 2 : right);
    at.y = row <= 0 ? bottom : (row == 1 ? (bottom + top) / 2 : top);
    return at;
}

// Works out one shrink factor per axis and applies the smaller to both, so the proportions stay.
// UpdateRegion comes first because the bounds are read right after it.
void CMatrixLayout::FitIntoCell(qx::diagram::Node& component, const Rect4& cell) const
{
    const auto [a, b, c, d] = cell;
    component.UpdateRegion();
    const qx::diagram::IntRect bounds = component.GetBounds();
    double l = bounds.left, rt = bounds.right, lo = bounds.top, hi = bounds.bottom;
    // The matrix's own translation, cut to whole units, is added to the component's bounds before
    // they are compared with the cell.
    if (const auto& own = m_matrix.GetTransform()) {
        const double tx = std::trunc(own->dx), ty = std::trunc(own->dy);
        l += tx, rt += tx, lo += ty, hi += ty;
    }
    const qx::diagram::Xform t = component.GetLocalXform();
    // The signed scale: negative for a mirror along x.
    const double sx = t.m11 < 0 ? -t.GetScaleX() : t.GetScaleX();
    double fx = 1.0, fy = 1.0;
    // The factor is the room from the left edge to the cell's right edge over the component's
    // width: left 0, right 200 and cell edge 150 give 0.75. A mirrored component is measured from
    // its right edge to the cell's left edge instead. The width test also prevents a division by
    // zero.
    if (sx > 0 && rt > c && rt > l)
        fx = (c - l) / (rt - l);
    else if (sx < 0 && l < a && rt > l)
        fx = (rt - a) / (rt - l);
    int handle = 0;
    // Sticking out below is tested first and picks handle 6 as the fixed point; sticking out above
    // keeps handle 0.
    if (lo < b && hi > lo) {
        fy = (hi - b) / (hi - lo);
        handle = 6;
    } else if (hi > d && hi > lo) {
        fy = (d - lo) / (hi - lo);
    }
    // The exact comparison works because the factors keep their initial 1.0 unless an edge is
    // crossed.
    if (fx == 1.0 && fy == 1.0)
        return;
    const double f = std::min(fx, fy);
    const IntPoint about = component.GetHandle(handle);
    component.ScaleAbout(f, f, {static_cast<double>(about.x), static_cast<double>(about.y)});
}

// ------------------------------------------------------------------ limits

bool CMatrixLayout::FitsX(const CGraphMatrixProperties& s) const
{
    // A total equal to the limit still fits.
    return !(kMaxWidth < qx::matrix::MatrixGrid::TotalX(s));
}

bool CMatrixLayout::FitsY(const CGraphMatrixProperties& s) const
{
    return !(kMaxHeight < qx::matrix::MatrixGrid::TotalY(s));
}

// Each generated check changes one field in a copy of the settings and tests the total along the
// named axis, so the matrix itself is untouched and the other axis is not examined. With cells of
// 20, gaps of 2 and frame offsets of 5, ungrouped and without interleave, 101 columns total 2230
// and pass, while 102 total 2252 and fail.
#define QX_MATRIX_CHECK(Name, Field, Type, Axis)              \
    bool CMatrixLayout::Name(Type value) const                \
    {                                                         \
        CGraphMatrixProperties proposed(m_matrix.Settings()); \
        proposed.Field = value;                               \
        return Fits##Axis(proposed);                          \
    }

QX_MATRIX_CHECK(CanSetCellWidth, fCellWidth, float, X)
QX_MATRIX_CHECK(CanSetCellHeight, fCellHeight, float, Y)
QX_MATRIX_CHECK(CanSetFrameOffsetX, fOffsetCellToFrameX, float, X)
QX_MATRIX_CHECK(CanSetFrameOffsetY, fOffsetCellToFrameY, float, Y)
QX_MATRIX_CHECK(CanSetCellOffsetX, fOffsetCellToCellX, float, X)
QX_MATRIX_CHECK(CanSetCellOffsetY, fOffsetCellToCellY, float, Y)
QX_MATRIX_CHECK(CanSetGroupOffsetX, fOffsetGroupX, float, X)
QX_MATRIX_CHECK(CanSetGroupOffsetY, fOffsetGroupY, float, Y)
QX_MATRIX_CHECK(CanSetInterleaveX, fInterleaveX, float, X)
QX_MATRIX_CHECK(CanSetInterleaveY, fInterleaveY, float, Y)
QX_MATRIX_CHECK(CanSetGroupX, nGroupX, int, X)
QX_MATRIX_CHECK(CanSetGroupY, nGroupY, int, Y)
QX_MATRIX_CHECK(CanSetColumns, nColumns, int, X)
QX_MATRIX_CHECK(CanSetRows, nRows, int, Y)

#undef QX_MATRIX_CHECK

void CMatrixLayout::ClampScaleFactors(double& fx, double& fy) const
{
    const CGraphMatrixProperties& s = m_matrix.Settings();
    // A size of 0 has no smallest factor (and would divide by zero).
    if (s.fCellWidth != 0.0f && s.fCellWidth * std::fabs(fx) < kMinCellSize) {
        // For a width of 5 a factor of 0.001 would give 0.005, so it is raised to 0.01 / 5 =
        // 0.002. The sign is put back below so that a mirroring factor still mirrors.
        const double f = kMinCellSize / std::fabs(s.fCellWidth);
        fx = fx < 0 ? -f : f;
    }
    if (s.fCellHeight != 0.0f && s.fCellHeight * std::fabs(fy) < kMinCellSize) {
        const double f = kMinCellSize / std::fabs(s.fCellHeight);
        fy = fy < 0 ? -f : f;
    }
}
