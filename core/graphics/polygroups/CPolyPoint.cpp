/*
 * Turns a single point into strokes for the device, either as concentric rings joined into one
 * polyline or as a square filled by a meander. Both take line width and spacing from the device's
 * current parameter through RasterOf, and fall back to a short mark without one. Draw sends the
 * list that RingPoints builds. DrawSquareDot holds back the last point of a meander so that the
 * next pixel can extend the polyline; FlushPending must follow the last pixel to send it.
 */
#include "core/graphics/polygroups/CPolyPoint.h"

#include "core/geometry/CTransMatrix.h"
#include "core/model/PParameter.h"
#include "core/devices/PDC.h"
#include "core/devices/DeviceMath.h"
#include "core/persist/Angles.h"
#include "core/persist/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using qx::devices::TruncToInt32;

// Ring width and spacing of a parameter, in device units.
struct Raster {
    double w;
    double s;
};

Raster RasterOf(const PParameter& parameter)
{
    // Line width 25 and overlap factor 0.5 give w = 250 and s = 125. The floor of 100 also keeps
    // s, a divisor later on, above zero.
    const double w = std::max(10.0 * parameter.GetLineWidth(), 100.0);
    const double s = std::max(static_cast<double>(parameter.GetLineOverlapFactor()) * w, 100.0);
    return {w, s};
}

CPointF Map(const CTransMatrix& t, float x, float y)
{
    CPointF p{x, y};
    t.Transform(p);
    return p;
}

// The nearest unit: the table sine falls a hair short of 1 at a quarter turn, and a cut lost
// the unit at the ring's top only (its right-hand point takes the exact cosine of 0).
void Append(std::vector<int32_t>& points, double x, double y)
{
    points.push_back(qx::devices::NearestToInt32(x));
    points.push_back(qx::devices::NearestToInt32(y));
}

}  // namespace

std::unique_ptr<PPolygroup> CPolyPoint::CopyByKind() const
{
    auto copy = std::make_unique<CPolyPoint>();
    copy->Assign(*this);
    return copy;
}

std::unique_ptr<PPolygroup> CPolyPoint::NewOfKind() const { return std::make_unique<CPolyPoint>(); }

void CPolyPoint::RingPoints(PDC* device, const CTransMatrix* transform, std::vector<int32_t>& points) const
{
    points.clear();
    const CTransMatrix identity;
    const CTransMatrix& t = transform ? *transform : identity;
    const PParameter* parameter = device ? device->GetParameter() : nullptr;
    if (!parameter) {
        const CPointF a = Map(t, 0.5f, 0.5f);
        const CPointF b = Map(t, -0.5f, -0.5f);
        Append(points, a.x, a.y);
        Append(points, b.x, b.y);
        return;
    }
    const Raster r = RasterOf(*parameter);
    // The length of the mapped x unit vector is the dot's diameter; the y scale has no influence,
    // so the dot stays round.
    const double e = std::hypot(static_cast<double>(t.a11), static_cast<double>(t.a21));
    const CPointF p = Map(t, 0.0f, 0.0f);

    // With w = s = 100 and e = 500 this gives 4: the centre, then d = 3 with radius 100 and 7
    // points, and d = 5 with radius 200 and 13 points; d = 1 has no span. The outer ring plus the
    // line width measures 400 + 100 = 500 again.
    double rings = RoundHalfAway((e - r.w) / r.s);
    if (!(rings > 0.0))  // also NaN
        rings = 0.0;
    const int f = static_cast<int>(std::min<double>(rings, kMaxRings));
    if (f == 0) {
        Append(points, p.x, p.y);
        Append(points, p.x, p.y);
        return;
    }
    // Even counts mark the centre and rings of diameter S, 3S, ...; odd ones
    // rings of 2S, 4S, ... up to (f + 1) S.
    const bool even = f % 2 == 0;
    if (even)
        Append(points, p.x, p.y);
    double outer = 0.0;
    for (int d = even ? 1 : 2; d <= f + 1; d += 2) {
        const double span = d * r.s - r.w;
        if (span <= 0.001)
            continue;  // no ring left once the line width is taken off
        // Puts the points about one spacing apart, since the ring's circumference is span times
        // pi.
        const int k = static_cast<int>(std::ceil(span * std::numbers::pi / r.s));
        const double radius = span / 2.0;
        for (int i = 0; i < k; ++i) {
            const double angle = 2.0 * std::numbers::pi * i / k;
            Append(points, p.x + radius * FastCos(angle), p.y + radius * FastSin(angle));
        }
        outer = radius;
    }
    // An odd count can lose all its rings when s is much smaller than w; the centre then stands
    // in, and the closing point repeats it.
    if (points.empty())
        Append(points, p.x, p.y);
    Append(points, p.x + outer, p.y);  // closes the outermost ring
}

void CPolyPoint::Draw(PDC* device, const CTransMatrix* transform, float, ParamRef, ParamRef)
{
    if (!device)
        return;
    std::vector<int32_t> points;
    RingPoints(device, transform, points);
    const auto count = static_cast<int32_t>(points.size() / 2);
    // RingPoints gives at least two points in every case, so the first pair exists.
    device->MoveTo(points[0], points[1], count);
    for (std::size_t i = 2; i + 1 < points.size(); i += 2)
        device->LineTo(points[i], points[i + 1]);
}

void CPolyPoint::CalcRingPoints(PDC* device, const CTransMatrix* transform, std::vector<int32_t>& points) const
{
    RingPoints(device, transform, points);
}

void CPolyPoint::ShortMark(PDC* device, const CTransMatrix* transform, float x, float y)
{
    const CTransMatrix identity;
    const CTransMatrix& t = transform ? *transform : identity;
    const CPointF a = Map(t, x + 0.5f, y + 0.5f);
    const CPointF b = Map(t, x - 0.5f, y - 0.5f);
    device->MoveTo(TruncToInt32(a.x), TruncToInt32(a.y), 2);
    device->LineTo(TruncToInt32(b.x), TruncToInt32(b.y));
}

void CPolyPoint::FlushPending(PDC* device)
{
    if (!m_bPending)
        return;
    m_bPending = false;
    if (device)
        device->LineTo(m_iPendingX, m_iPendingY);
}

void CPolyPoint::DrawSquareDot(PDC* device, const CTransMatrix* transform, bool verticalLines, bool& xForward,
                               bool& yForward, bool startWithJump, float scale, float x, float y, float size)
{
    if (!device)
        return;
    const PParameter* parameter = device->GetParameter();
    if (!parameter) {
        // A new polyline starts here: the open one gets its last point first.
        FlushPending(device);
        ShortMark(device, transform, x, y);
        return;
    }
    const Raster r = RasterOf(*parameter);
    const double lines = TruncateTolerant(static_cast<double>(size) / r.s);
    // The negated comparison also catches NaN, and a zero scale is refused because it divides
    // below. The toggles and the pending point stay as they were.
    if (!(lines >= 1.0) || !std::isfinite(lines) || !std::isfinite(scale) || scale == 0.0f)
        return;
    const CTransMatrix identity;
    const CTransMatrix& t = transform ? *transform : identity;
    if (lines < 2.0) {
        FlushPending(device);
        const CPointF p = Map(t, x, y);
        device->MoveTo(TruncToInt32(p.x), TruncToInt32(p.y), 2);
        device->LineTo(TruncToInt32(p.x), TruncToInt32(p.y));
        return;
    }
    const int n = static_cast<int>(std::min<double>(lines, kMaxSquareLines));
    // One line width is taken off because the stroke's own width adds half of it at each end: size
    // 400 with w = s = 100 and scale 1 gives 4 lines of length 300, spaced 100 apart.
    const double length = static_cast<double>(size) / scale - r.w / scale;
    const double spacing = r.s / scale;

    // Lines run along the line axis; steps between them go along the cross axis.
    bool& lineForward = verticalLines ? yForward : xForward;
    const bool crossForward = verticalLines ? xForward : yForward;
    double px = x, py = y;
    double& along = verticalLines ? py : px;
    double& across = verticalLines ? px : py;
    auto mapped = [&](int32_t& ix, int32_t& iy) {
        const CPointF p = Map(t, static_cast<float>(px), static_cast<float>(py));
        ix = TruncToInt32(p.x);
        iy = TruncToInt32(p.y);
    };

    int32_t ix = 0, iy = 0;
    mapped(ix, iy);
    if (startWithJump) {
        FlushPending(device);
        device->MoveTo(ix, iy, 2 * n);
    } else {
        // The start, n line ends and n - 1 steps make 2n points. The count is raised while the
        // pending point is still owed, so the polyline is not complete before it goes on.
        device->AddPoints(2 * n);
        FlushPending(device);
        device->LineTo(ix, iy);
    }
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            across += crossForward ? spacing : -spacing;
            mapped(ix, iy);
            device->LineTo(ix, iy);
        }
        along += lineForward ? length : -length;
        lineForward = !lineForward;
        mapped(ix, iy);
        if (i + 1 < n)
            device->LineTo(ix, iy);
    }
    // The last line's end is held back although the 2n points already count it.
    m_iPendingX = ix;
    m_iPendingY = iy;
    m_bPending = true;
}
