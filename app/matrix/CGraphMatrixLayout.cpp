// Where the cells of a matrix lie: cell rectangles, the hit test, opening a cell for
// editing, fitting content into a cell, the size limits and the scale clamp.
#include <cmath>

#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrix/MatrixGrid.h"

using qx::diagram::IntPoint;

// Answers layout questions with a MatrixGrid built from the current settings and layout bounds on
// each call, so a changed setting counts at once. A rotated matrix yields an all-zero rectangle
// and no hits. Selection feeds editing: SelectCellAt sets the active cell, BeginCellEdit opens it
// and keeps its rectangle, and EndCellEdit hands that rectangle back. The limit checks try a value
// on a copy of the settings, while GetShape and SetShape save and restore points, transform and
// settings.
std::array<int, 4> CGraphMatrixComponent::GetCellRect(int index) const
{
    if (GetScaledRotation(false, false) != 0 || index < 0 || index >= GetCellCount())
        return {0, 0, 0, 0};
    const qx::matrix::MatrixGrid grid(Settings(), GetLayoutBounds());
    return grid.GetCellRect(index);
}

int CGraphMatrixComponent::HitTest(IntPoint point) const
{
    if (GetScaledRotation(false, false) != 0 || GetCellCount() == 0)
        return -1;
    const qx::matrix::MatrixGrid grid(Settings(), GetLayoutBounds());
    return grid.HitTest(point.x, point.y);
}

bool CGraphMatrixComponent::SelectCellAt(IntPoint point)
{
    // A miss stores -1, so a point beside the cells also drops the earlier selection.
    m_nActiveCell = HitTest(point);
    return m_nActiveCell != -1;
}

std::array<int, 4> CGraphMatrixComponent::BeginCellEdit()
{
    m_bCellOpen = true;
    // Without an active cell the edit opens cell 0; if the matrix has no cells, GetCellRect then
    // gives four zeros.
    if (m_nActiveCell == -1)
        m_nActiveCell = 0;
    m_nOpenCell = m_nActiveCell;
    m_rcOpenCell = GetCellRect(m_nOpenCell);
    return m_rcOpenCell;
}

std::array<int, 4> CGraphMatrixComponent::EndCellEdit()
{
    // The rectangle stored at the start is returned, not a new one, so caller and component agree
    // even if the layout changed during the edit.
    const std::array<int, 4> rect = m_rcOpenCell;
    // The edited cell becomes active again, whatever was selected in between.
    m_nActiveCell = m_nOpenCell;
    m_bCellOpen = false;
    m_nOpenCell = -1;
    return rect;
}

void CGraphMatrixComponent::FitIntoCell(qx::diagram::Node& component, const std::array<int, 4>& cell) const
{
    // The order is low x, low y, high x, high y, with y growing upwards.
    const auto [a, b, c, d] = cell;
    component.UpdateRegion();
    const qx::diagram::IntRect bounds = component.GetBounds();
    double l = bounds.left, rt = bounds.right, lo = bounds.top, hi = bounds.bottom;
    if (const auto& own = GetTransform()) {
        // The content is moved by the matrix's own shift, cut to whole units, before it is
        // compared with the cell.
        const double tx = std::trunc(own->dx), ty = std::trunc(own->dy);
        l += tx, rt += tx, lo += ty, hi += ty;
    }
    const qx::diagram::Xform t = component.GetLocalXform();
    // The signed scale: negative for a mirror along x.
    const double sx = t.m11 < 0 ? -t.GetScaleX() : t.GetScaleX();
    // The factor keeps one edge in place, the left one or, when mirrored, the right one. With a
    // cell from 0 to 100 and content from 20 to 180, fx is 80 / 160 = 0.5, and the right edge
    // lands on 100.
    double fx = 1.0, fy = 1.0;
    if (sx > 0 && rt > c && rt > l)
        fx = (c - l) / (rt - l);
    else if (sx < 0 && l < a && rt > l)
        fx = (rt - a) / (rt - l);
    int handle = 0;
    // Content that reaches below the cell is shrunk from its upper-left handle, so the top stays
    // and the bottom rises to b. Content that is only too high keeps its lower-left handle.
    if (lo < b && hi > lo) {
        fy = (hi - b) / (hi - lo);
        handle = 6;
    } else if (hi > d && hi > lo) {
        fy = (d - lo) / (hi - lo);
    }
    if (fx == 1.0 && fy == 1.0)
        return;
    // One factor for both axes keeps the proportions; the smaller one satisfies the tighter axis.
    const double f = std::min(fx, fy);
    const IntPoint about = component.GetHandle(handle);
    component.ScaleAbout(f, f, {static_cast<double>(about.x), static_cast<double>(about.y)});
}

// ------------------------------------------------------------------ limits

bool CGraphMatrixComponent::FitsX(const CGraphMatrixProperties& s) const
{
    // A total exactly at the limit still fits.
    return !(kMaxWidth < qx::matrix::MatrixGrid::TotalX(s));
}

bool CGraphMatrixComponent::FitsY(const CGraphMatrixProperties& s) const
{
    return !(kMaxHeight < qx::matrix::MatrixGrid::TotalY(s));
}

// Each check changes one field of a copy and measures only the axis that field affects, so the
// component's settings stay untouched.
#define QX_MATRIX_CHECK(Name, Field, Type, Axis)          \
    bool CGraphMatrixComponent::Name(Type value) const    \
    {                                                     \
        CGraphMatrixProperties proposed(Settings());      \
        proposed.Field = value;                           \
        return Fits##Axis(proposed);                      \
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

void CGraphMatrixComponent::ClampScaleFactors(double& fx, double& fy) const
{
    const CGraphMatrixProperties& s = Settings();
    // A size of 0 has no smallest factor (and would divide by zero).
    if (s.fCellWidth != 0.0f && s.fCellWidth * std::fabs(fx) < kMinCellSize) {
        // A cell width of four times kMinCellSize allows no factor smaller than 0.25, so -0.1
        // becomes -0.25: the sign survives and a mirror stays a mirror.
        const double f = kMinCellSize / std::fabs(s.fCellWidth);
        fx = fx < 0 ? -f : f;
    }
    if (s.fCellHeight != 0.0f && s.fCellHeight * std::fabs(fy) < kMinCellSize) {
        const double f = kMinCellSize / std::fabs(s.fCellHeight);
        fy = fy < 0 ? -f : f;
    }
}

void CGraphMatrixComponent::ScaleAboutHandle(double fx, double fy, int handle)
{
    ClampScaleFactors(fx, fy);
    // The kit's handles run 0 lower-left, 1 lower-centre, 2 lower-right, 3 right,
    // 4 upper-right, 5 upper-centre, 6 upper-left, 7 left, others the centre.
    const IntPoint at = GetHandle(handle >= 0 && handle <= 7 ? handle : 8);
    ScaleAbout(fx, fy, {static_cast<double>(at.x), static_cast<double>(at.y)});
}

CGraphMatrixComponent::Shape CGraphMatrixComponent::GetShape() const
{
    Shape shape;
    shape.points = GetPoints();
    shape.transform = GetTransform();
    // The snapshot owns a copy, so later changes to the component do not reach it.
    shape.settings = std::make_shared<const CGraphMatrixProperties>(Settings());
    return shape;
}

void CGraphMatrixComponent::SetShape(const Shape& shape)
{
    // Taken before anything changes, because points, transform and settings all affect the bounds;
    // SetPreviousBounds gets this old extent at the end.
    const qx::diagram::IntRect bounds = GetBounds();
    if (CGraphMatrixProperties* s = GetMatrixProperties(); s != nullptr && shape.settings != nullptr)
        s->CopyValues(shape.settings.get(), 0);
    SetPoints(shape.points);
    SetTransform(shape.transform);
    CGraphMatrixProperties::InitPropertyTable();
    RecomputeRegion(true);
    SetPreviousBounds(bounds);
}
