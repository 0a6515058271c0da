/*
 * Turns a cubic curve into a polyline. First maps the four control points and subdivides them in
 * integer coordinates into m_pPoints, and Next then hands the points out one by one. The two
 * subdivision methods append interior points in curve order and share the limits that First
 * derives from the step. First must run before Next, which ends the walk by giving the unrounded
 * end point and freeing the list. The list is a working buffer of one walk, so Clone and Write use
 * the control points alone.
 */
#include "core/graphics/shapes/CGraphSpline.h"

#include "core/geometry/CTransMatrix.h"
#include "core/graphics/shapes/internal/ShapeAngles.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"

#include <cmath>
#include <cstdlib>

namespace {

using qx::shape::kPi;
using qx::shape::kTwoPi;
// Bounds the recursion: a piece still not flat at this level is halved once more, and those halves
// add no points.
constexpr int kMaxLevel = 16;
constexpr float kSplineMaxSegments = 100.0f;
constexpr double kSignificant = 0.001;
// Largest change of direction, in radians, at which a piece may still pass as flat; about 14
// degrees.
constexpr float kMaxTurn = 0.25f;

// Difference of two directions, folded into [0, π].
float Turn(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by)
{
    const float a = FastAtan2(static_cast<float>(ay), static_cast<float>(ax));
    const float b = FastAtan2(static_cast<float>(by), static_cast<float>(bx));
    float d = std::fabs(a - b);
    // Directions on either side of the angle wrap look far apart: a raw difference of 6.0 folds to
    // 2π − 6.0, about 0.28.
    if (d >= kPi)
        d = kTwoPi - d;
    return d;
}

// Integer half, truncated toward zero.
std::int64_t Mid(std::int64_t a, std::int64_t b) { return (a + b) / 2; }

}  // namespace

CGraphSpline::CGraphSpline(const CPointF& p0, const CPointF& p1, const CPointF& p2,
                           const CPointF& p3)
    : m_p{p0, p1, p2, p3}
{
    // Exact float comparison, so a slightly rounded elevation counts as cubic. Example: (0,0),
    // (2,2), (4,2), (6,0) gives (6,6) on both sides and is quadratic with Q = (3,3).
    m_bQuadratic = 3.0f * p1.x - p0.x == 3.0f * p2.x - p3.x &&
                   3.0f * p1.y - p0.y == 3.0f * p2.y - p3.y;
}

CGraphSpline::~CGraphSpline() = default;

std::int32_t CGraphSpline::SegmentCount(const CTransMatrix& m, float step) const
{
    CPointF q[4] = {m_p[0], m_p[1], m_p[2], m_p[3]};
    for (auto& p : q)
        m.Transform(p);
    const float len = (q[1] - q[0]).Length() + (q[2] - q[1]).Length() + (q[3] - q[2]).Length();
    // Steps of 1 or less are not divided by, which also covers a zero step. A length of 250 with
    // step 100 gives 2.5, truncated to 2, and the result is 3.
    float n = step > 1.0f ? len / step : len;
    // Capped in float before the conversion: huge or NaN geometry stays defined.
    if (!(n < kSplineMaxSegments))
        n = kSplineMaxSegments;
    if (!(n >= 0.0f))
        n = 0.0f;
    return static_cast<std::int32_t>(n) + 1;
}

// The list holds x and y as consecutive entries. If y cannot be added, its x is taken out again,
// since a lone x would shift all later pairs.
void CGraphSpline::Append(std::int64_t x, std::int64_t y)
{
    // Midpoints of saturated int32 values stay in the int32 range.
    if (m_pPoints->Add(static_cast<intptr_t>(x)))
        if (!m_pPoints->Add(static_cast<intptr_t>(y)))
            m_pPoints->RemoveLast();
}

bool CGraphSpline::First(CPointF& out, const CTransMatrix& m, float step)
{
    CPointF q[4] = {m_p[0], m_p[1], m_p[2], m_p[3]};
    for (auto& p : q)
        m.Transform(p);
    m_mappedEnd = q[3];
    m_pPoints = std::make_unique<STLpIntVector>(64);

    // The tolerance has a floor of 500 units, so smaller steps do not refine the curve further. It
    // is kept squared to compare with squared distances: 500 gives 250000, and a Manhattan limit
    // of 8000.
    const float t = step < 500.0f ? 500.0f : step;
    m_fTol2 = t * t;
    m_fManhattan = 16.0f * t;

    std::int64_t ip[8];
    for (int i = 0; i < 4; ++i) {
        ip[2 * i] = qx::SaturateInt(q[i].x);
        ip[2 * i + 1] = qx::SaturateInt(q[i].y);
    }
    // The start takes index 0 although Next begins at 1, because First itself returns it in out.
    Append(ip[0], ip[1]);
    if (m_bQuadratic) {
        // Q is taken from the mapped points; the relation found on the unmapped ones survives an
        // affine mapping.
        const CPointF qc = (q[1] * 3.0f - q[0]) * 0.5f;
        const std::int64_t qp[6] = {ip[0], ip[1], qx::SaturateInt(qc.x), qx::SaturateInt(qc.y),
                                    ip[6], ip[7]};
        SubdivideQuadratic(qp, 0);
    } else {
        SubdivideCubic(ip, 0);
    }
    Append(ip[6], ip[7]);

    // Two entries make a point: start, one interior point and end are 6 entries, so m_iLast is 2
    // and Next delivers indices 1 and 2.
    m_iLast = m_pPoints->Count() / 2 - 1;
    m_iNext = 1;
    out = q[0];
    return true;
}

void CGraphSpline::SubdivideCubic(const std::int64_t* p, int level)
{
    // p: x1 y1 x2 y2 x3 y3 x4 y4. The second half is handled by the loop.
    std::int64_t cur[8];
    for (int i = 0; i < 8; ++i)
        cur[i] = p[i];
    for (; level <= kMaxLevel; ++level) {
        const std::int64_t x1 = cur[0], y1 = cur[1], x2 = cur[2], y2 = cur[3];
        const std::int64_t x3 = cur[4], y3 = cur[5], x4 = cur[6], y4 = cur[7];
        // De Casteljau halving: repeated midpoints give the curve point at t = 0.5 (x1234, y1234)
        // and the control points of both halves.
        const std::int64_t x12 = Mid(x1, x2), y12 = Mid(y1, y2);
        const std::int64_t x23 = Mid(x2, x3), y23 = Mid(y2, y3);
        const std::int64_t x34 = Mid(x3, x4), y34 = Mid(y3, y4);
        const std::int64_t x123 = Mid(x12, x23), y123 = Mid(y12, y23);
        const std::int64_t x234 = Mid(x23, x34), y234 = Mid(y23, y34);
        const std::int64_t x1234 = Mid(x123, x234), y1234 = Mid(y123, y234);

        const double dx = static_cast<double>(x4 - x1), dy = static_cast<double>(y4 - y1);
        // These cross products are the distances of P2 and P3 from the chord, times the chord
        // length. Comparing their squares with tol2k, which carries the squared chord length,
        // avoids a root and a division.
        const double d2 = std::fabs(static_cast<double>(x2 - x4) * dy - static_cast<double>(y2 - y4) * dx);
        const double d3 = std::fabs(static_cast<double>(x3 - x4) * dy - static_cast<double>(y3 - y4) * dx);
        const double k = dx * dx + dy * dy;
        const double tol2k = static_cast<double>(m_fTol2) * k;
        const bool s2 = d2 > kSignificant, s3 = d3 > kSignificant;

        // Both control points lie on the chord's line, or the chord has zero length as in a closed
        // curve. The distances say nothing here, so the bend of the control polygon decides, and a
        // closed loop is not mistaken for a flat piece.
        if (!s2 && !s3) {
            const std::int64_t man = std::llabs(x1 + x3 - 2 * x2) + std::llabs(y1 + y3 - 2 * y2) +
                                     std::llabs(x2 + x4 - 2 * x3) + std::llabs(y2 + y4 - 2 * y3);
            if (static_cast<double>(man) <= m_fManhattan) {
                Append(x1234, y1234);
                return;
            }
        } else if (!s2) {
            // P2 is on the chord, so P3's distance and the turn at P3 decide.
            if (d3 * d3 <= tol2k && Turn(x4 - x3, y4 - y3, x3 - x2, y3 - y2) < kMaxTurn) {
                Append(x2, y2);
                Append(x3, y3);
                return;
            }
        } else if (!s3) {
            if (d2 * d2 <= tol2k && Turn(x3 - x2, y3 - y2, x2 - x1, y2 - y1) < kMaxTurn) {
                Append(x2, y2);
                Append(x3, y3);
                return;
            }
        } else if ((d2 + d3) * (d2 + d3) <= tol2k &&
                   Turn(x3 - x2, y3 - y2, x2 - x1, y2 - y1) + Turn(x4 - x3, y4 - y3, x3 - x2, y3 - y2) <
                       kMaxTurn) {
            // Example with t = 500: for (0,0), (3000,200), (7000,200), (10000,0) the distances sum
            // to 400 and the turns to about 0.13, so the piece is flat and adds (5000,200).
            Append(x23, y23);
            return;
        }
        const std::int64_t first[8] = {x1, y1, x12, y12, x123, y123, x1234, y1234};
        // The first half must be finished before the loop goes on with the second, or the points
        // would leave curve order.
        SubdivideCubic(first, level + 1);
        const std::int64_t second[8] = {x1234, y1234, x234, y234, x34, y34, x4, y4};
        for (int i = 0; i < 8; ++i)
            cur[i] = second[i];
    }
}

void CGraphSpline::SubdivideQuadratic(const std::int64_t* p, int level)
{
    std::int64_t cur[6];
    for (int i = 0; i < 6; ++i)
        cur[i] = p[i];
    for (; level <= kMaxLevel; ++level) {
        const std::int64_t x1 = cur[0], y1 = cur[1], x2 = cur[2], y2 = cur[3], x3 = cur[4], y3 = cur[5];
        const std::int64_t x12 = Mid(x1, x2), y12 = Mid(y1, y2);
        const std::int64_t x23 = Mid(x2, x3), y23 = Mid(y2, y3);
        const std::int64_t x123 = Mid(x12, x23), y123 = Mid(y12, y23);
        const double dx = static_cast<double>(x3 - x1), dy = static_cast<double>(y3 - y1);
        // Distance of the control point from the chord times the chord length, tested as in
        // SubdivideCubic.
        const double e = std::fabs(static_cast<double>(x2 - x3) * dy - static_cast<double>(y2 - y3) * dx);
        if (e <= kSignificant) {
            // A control point on the chord's line may still lie far beyond its ends, or the chord
            // may be zero, so its offset from the chord's middle is checked.
            const std::int64_t man = std::llabs(x1 + x3 - 2 * x2) + std::llabs(y1 + y3 - 2 * y2);
            if (static_cast<double>(man) <= m_fManhattan) {
                Append(x123, y123);
                return;
            }
        } else if (e * e <= static_cast<double>(m_fTol2) * (dx * dx + dy * dy) &&
                   Turn(x3 - x2, y3 - y2, x2 - x1, y2 - y1) < kMaxTurn) {
            Append(x123, y123);
            return;
        }
        const std::int64_t first[6] = {x1, y1, x12, y12, x123, y123};
        SubdivideQuadratic(first, level + 1);
        const std::int64_t second[6] = {x123, y123, x23, y23, x3, y3};
        for (int i = 0; i < 6; ++i)
            cur[i] = second[i];
    }
}

bool CGraphSpline::Next(CPointF& out, const CTransMatrix&)
{
    // No list means First has not run or the walk is over; both end it here. The matrix goes
    // unused because the stored points are already mapped.
    if (!m_pPoints || m_iNext > m_iLast)
        return false;
    if (m_iNext < m_iLast) {
        const intptr_t* e = m_pPoints->GetAt(2 * m_iNext);
        out.Set(static_cast<float>(e[0]), static_cast<float>(e[1]));
        ++m_iNext;
        return true;
    }
    // The end point exactly, not its truncated copy.
    out = m_mappedEnd;
    m_pPoints.reset();
    ++m_iNext;
    return true;
}

bool CGraphSpline::GetStart(CPointF& out) const
{
    out = m_p[0];
    return true;
}

bool CGraphSpline::GetEnd(CPointF& out) const
{
    out = m_p[3];
    return true;
}

std::unique_ptr<CGraphPrimitive> CGraphSpline::Clone() const
{
    // The constructor works out the quadratic flag again, and the copy starts without a walk.
    return std::make_unique<CGraphSpline>(m_p[0], m_p[1], m_p[2], m_p[3]);
}

COStream& CGraphSpline::Write(COStream& out) const
{
    const float v[8] = {m_p[0].x, m_p[0].y, m_p[1].x, m_p[1].y, m_p[2].x, m_p[2].y, m_p[3].x, m_p[3].y};
    qx::WriteFloats(out, v, 8);
    return out;
}

CIStream& CGraphSpline::Read(CIStream& in)
{
    float v[8];
    if (qx::ReadFloats(in, v, 8)) {
        for (int i = 0; i < 4; ++i)
            m_p[i].Set(v[2 * i], v[2 * i + 1]);
        // Points flattened from the old control points would be stale, so a walk in progress ends.
        // A failed read changes nothing.
        m_pPoints.reset();
        m_iNext = m_iLast = 0;
    }
    return in;
}

void CGraphSpline::Translate(std::int32_t dx, std::int32_t dy)
{
    for (auto& p : m_p) {
        p.x += static_cast<float>(dx);
        p.y += static_cast<float>(dy);
    }
}
