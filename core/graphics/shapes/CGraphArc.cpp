/*
 * Turns an elliptical arc into a run of mapped points and writes and reads its six numbers. First
 * picks the segment count for the given matrix and step and starts the run; each Next then yields
 * one more point, so the same matrix has to be passed until Next returns false. The run's position
 * lives in the arc itself, so two runs over one arc cannot overlap.
 */
#include "core/graphics/shapes/CGraphArc.h"

#include "core/geometry/CTransMatrix.h"
#include "core/graphics/shapes/internal/ShapeAngles.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"

#include <cmath>

namespace {

using qx::shape::kPi;
using qx::shape::kTwoPi;
constexpr float kArcMaxSegments = 200.0f;

float Distance(const CPointF& a, const CPointF& b) { return (a - b).Length(); }

}  // namespace

float CGraphArc::Sweep() const
{
    float s = m_end - m_start;
    // The angle grows from start to end: from 3 pi/2 to pi/2 the difference is -pi, which gives a
    // sweep of pi.
    if (s < 0.0f)
        s += kTwoPi;
    return s;
}

CPointF CGraphArc::PointAt(float angle) const
{
    return {std::cos(angle) * m_rx + m_cx, std::sin(angle) * m_ry + m_cy};
}

std::int32_t CGraphArc::SegmentCount(const CTransMatrix& m, float step) const
{
    CPointF c(m_cx, m_cy), px(m_cx + m_rx, m_cy), py(m_cx, m_cy + m_ry);
    m.Transform(c);
    m.Transform(px);
    m.Transform(py);
    const float a = Distance(px, c), b = Distance(py, c);
    // Perimeter estimate, exact for a circle: a = b = r gives 2 pi r. A mapped radius of 100 over
    // a full turn at step 10 gives 628.3 / 10 = 62.8, so 63 segments.
    const float p = kPi * (1.5f * (a + b) - std::sqrt(a * b));
    const float s = Sweep();
    if (s == 0.0f)
        return 1;
    const float h = kTwoPi / s;
    const float length = h > 1.0f ? p / h : p;
    float n = step > 1.0f ? length / step : length;
    // Counted in float and capped before the conversion: huge or NaN geometry
    // must not reach the integer.
    if (!(n < kArcMaxSegments))
        n = kArcMaxSegments;
    return n >= 1.0f ? static_cast<std::int32_t>(n) + 1 : 2;
}

bool CGraphArc::First(CPointF& out, const CTransMatrix& m, float step)
{
    m_iCount = SegmentCount(m, step);
    m_iNext = 0;
    return Next(out, m);
}

bool CGraphArc::Next(CPointF& out, const CTransMatrix& m)
{
    // Indices 0 to m_iCount are handed out, one point more than there are segments.
    if (m_iNext > m_iCount)
        return false;
    CPointF p;
    if (m_iNext < m_iCount) {
        p = PointAt(m_start + Sweep() * static_cast<float>(m_iNext) / static_cast<float>(m_iCount));
        m.Transform(p);
    } else {
        // A full ellipse closes exactly on its first point.
        CPointF a = PointAt(m_start), b = PointAt(m_end);
        m.Transform(a);
        m.Transform(b);
        p = Distance(a, b) >= 10.0f ? b : a;
    }
    out = p;
    ++m_iNext;
    return true;
}

bool CGraphArc::GetStart(CPointF& out) const
{
    out = PointAt(m_start);
    return true;
}

bool CGraphArc::GetEnd(CPointF& out) const
{
    out = PointAt(m_end);
    return true;
}

std::unique_ptr<CGraphPrimitive> CGraphArc::Clone() const
{
    return std::make_unique<CGraphArc>(m_rx, m_ry, m_start, m_end, m_cx, m_cy);
}

COStream& CGraphArc::Write(COStream& out) const
{
    const float v[6] = {m_cx, m_cy, m_rx, m_ry, m_start, m_end};
    qx::WriteFloats(out, v, 6);
    return out;
}

CIStream& CGraphArc::Read(CIStream& in)
{
    float v[6];
    // The numbers go to a buffer first, so a failed read leaves the arc unchanged.
    if (qx::ReadFloats(in, v, 6)) {
        m_cx = v[0];
        m_cy = v[1];
        m_rx = v[2];
        m_ry = v[3];
        m_start = v[4];
        m_end = v[5];
    }
    return in;
}

void CGraphArc::Translate(std::int32_t dx, std::int32_t dy)
{
    m_cx += static_cast<float>(dx);
    m_cy += static_cast<float>(dy);
}
