/*
 * Implements a straight segment as a two-point walk, with the geometric tests used on contours.
 * First gives the mapped start and sets m_iWalk, so that Next gives the mapped end once and then
 * reports the end of the walk. The geometric tests work on the stored, unmapped coordinates and do
 * not touch the walk.
 */
#include "core/graphics/shapes/CGraphVector.h"

#include "core/geometry/CTransMatrix.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"

#include <algorithm>
#include <cmath>

bool CGraphVector::First(CPointF& out, const CTransMatrix& m, float)
{
    out.Set(m_x0, m_y0);
    m.Transform(out);
    m_iWalk = 1;
    return true;
}

bool CGraphVector::GetStart(CPointF& out) const
{
    out.Set(m_x0, m_y0);
    return true;
}

bool CGraphVector::Next(CPointF& out, const CTransMatrix& m)
{
    if (m_iWalk > 1)
        return false;
    out.Set(m_x1, m_y1);
    m.Transform(out);
    ++m_iWalk;
    return true;
}

bool CGraphVector::GetEnd(CPointF& out) const
{
    out.Set(m_x1, m_y1);
    return true;
}

std::unique_ptr<CGraphPrimitive> CGraphVector::Clone() const
{
    return std::make_unique<CGraphVector>(m_x0, m_y0, m_x1, m_y1);
}

COStream& CGraphVector::Write(COStream& out) const
{
    const float v[4] = {m_x0, m_y0, m_x1, m_y1};
    qx::WriteFloats(out, v, 4);
    return out;
}

CIStream& CGraphVector::Read(CIStream& in)
{
    float v[4];
    // Values go through a local array, so a failed read leaves the segment as it was.
    if (qx::ReadFloats(in, v, 4)) {
        m_x0 = v[0];
        m_y0 = v[1];
        m_x1 = v[2];
        m_y1 = v[3];
    }
    return in;
}

void CGraphVector::Translate(std::int32_t dx, std::int32_t dy)
{
    const float fx = static_cast<float>(dx), fy = static_cast<float>(dy);
    m_x0 += fx;
    m_x1 += fx;
    m_y0 += fy;
    m_y1 += fy;
}

bool CGraphVector::StraddlesY(float y) const
{
    // Both comparisons are strict, so a segment that merely touches y with an end does not
    // straddle it.
    return (m_y0 < y && y < m_y1) || (m_y1 < y && y < m_y0);
}

bool CGraphVector::XAtY(float y, float& x) const
{
    // Both branches interpolate from the end with the smaller y, so the divisor is positive and a
    // horizontal segment reaches neither. From (0,0) to (10,20), y = 5 gives x = 2.5 in either
    // direction.
    if (m_y1 < m_y0 && m_y1 <= y && y <= m_y0) {
        x = m_x1 + (m_x0 - m_x1) * (y - m_y1) / (m_y0 - m_y1);
        return true;
    }
    if (m_y1 > m_y0 && m_y0 <= y && y <= m_y1) {
        x = m_x0 + (m_x1 - m_x0) * (y - m_y0) / (m_y1 - m_y0);
        return true;
    }
    return false;
}

bool CGraphVector::Intersect(const CGraphVector& o, CPointF& out) const
{
    const float minX = std::min(m_x0, m_x1), maxX = std::max(m_x0, m_x1);
    const float minY = std::min(m_y0, m_y1), maxY = std::max(m_y0, m_y1);
    const float oMinX = std::min(o.m_x0, o.m_x1), oMaxX = std::max(o.m_x0, o.m_x1);
    const float oMinY = std::min(o.m_y0, o.m_y1), oMaxY = std::max(o.m_y0, o.m_y1);
    if (oMaxX < minX || oMinX > maxX || oMaxY < minY || oMinY > maxY)
        return false;
    if (maxX < oMinX || minX > oMaxX || maxY < oMinY || minY > oMaxY)
        return false;
    const float dx1 = m_x1 - m_x0, dy1 = m_y1 - m_y0;
    const float dx2 = o.m_x1 - o.m_x0, dy2 = o.m_y1 - o.m_y0;
    const float c1 = dx1 * dy2, c2 = dy1 * dx2;
    // Equal products mean parallel directions. Collinear segments that overlap also end here,
    // without a crossing point.
    if (c1 == c2)
        return false;
    const float den = c1 - c2;
    const float ex = o.m_x0 - m_x0, ey = o.m_y0 - m_y0;
    // t runs along this segment and u along the other. For (0,0)-(10,10) and (0,10)-(10,0), den is
    // -200 and both are 0.5, so out is (5,5).
    const float t = (ex * dy2 - ey * dx2) / den;
    const float u = (ex * dy1 - ey * dx1) / den;
    // Written as a negated test so that NaN parameters are rejected too.
    if (!(t >= 0.0f && t <= 1.0001f && u >= 0.0f && u <= 1.0001f))
        return false;
    out.Set(m_x0 + t * dx1, m_y0 + t * dy1);
    return true;
}

bool CGraphVector::OverlapsBox(const CPointF& min, const CPointF& max) const
{
    // Compares extents only: a slanted segment passing a corner of the box still gives true, as
    // does touching its edge.
    if ((min.x > m_x0 && min.x > m_x1) || (max.x < m_x0 && max.x < m_x1))
        return false;
    if ((min.y > m_y0 && min.y > m_y1) || (max.y < m_y0 && max.y < m_y1))
        return false;
    return true;
}

void CGraphVector::Shorten(float d)
{
    const float dx = m_x1 - m_x0, dy = m_y1 - m_y0;
    const float len = std::sqrt(dx * dx + dy * dy);
    // Zero length would divide by zero below. At 2·d equal to the length both ends meet in the
    // middle; a negative d lengthens the segment.
    if (d == 0.0f || len == 0.0f || 2.0f * d > len)
        return;
    const float ux = dx / len * d, uy = dy / len * d;
    m_x0 += ux;
    m_y0 += uy;
    m_x1 -= ux;
    m_y1 -= uy;
}
