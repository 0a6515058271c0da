/*
 * Turns one contour's points into bytes appended to a buffer that may already hold earlier
 * contours. The points are first rotated to start on the curve, then walked once, gathering
 * straight points and control points in two separate runs. A line run is written out when a
 * control point arrives or the walk ends, a curve run when an on-curve point ends it. The
 * contour's byte size is known only then, so it is patched into the header last.
 */
#include "platform/fonts/internal/NativeOutline.h"

#include <cmath>
#include <limits>

namespace qx::internal {

namespace {

constexpr std::uint32_t kPolygonType = 24;  // the only polygon type there is
constexpr std::uint16_t kLineRecord = 1;
constexpr std::uint16_t kQuadraticRecord = 2;
constexpr std::uint16_t kCubicRecord = 3;

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

void PutPoint(std::vector<std::uint8_t>& out, const OutlinePoint& p)
{
    Put32(out, static_cast<std::uint32_t>(ToFixed(p.x)));
    Put32(out, static_cast<std::uint32_t>(ToFixed(p.y)));
}

void PutRecord(std::vector<std::uint8_t>& out, std::uint16_t type, const std::vector<OutlinePoint>& points)
{
    // Lets the walk flush a run without checking it first; an empty run leaves no record header
    // behind.
    if (points.empty())
        return;
    Put16(out, type);
    Put16(out, static_cast<std::uint16_t>(points.size()));
    for (const auto& p : points)
        PutPoint(out, p);
}

}  // namespace

std::int32_t ToFixed(double value)
{
    const double fixed = std::round(value * 65536.0);
    // The negated test also catches NaN, which would make the cast below undefined; it becomes the
    // minimum. In range, 1.5 gives 98304.
    if (!(fixed > std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (fixed >= std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(fixed);
}

void AppendNativeContour(const std::vector<OutlinePoint>& points, std::vector<std::uint8_t>& out)
{
    const std::size_t n = points.size();
    if (n < 2)
        return;
    // Rotate so that the walk starts on the curve.
    std::vector<OutlinePoint> walk;
    std::size_t first = n;
    for (std::size_t k = 0; k < n; ++k)
        if (points[k].kind == PointKind::On) {
            first = k;
            break;
        }
    // With no on-curve point, the start is made up and all n points follow it: conics at (0,0) and
    // (100,0) start the walk at (50,0).
    if (first == n) {
        const OutlinePoint& a = points[n - 1];
        const OutlinePoint& b = points[0];
        walk.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2, PointKind::On});
        walk.insert(walk.end(), points.begin(), points.end());
    } else {
        walk.insert(walk.end(), points.begin() + static_cast<std::ptrdiff_t>(first), points.end());
        walk.insert(walk.end(), points.begin(), points.begin() + static_cast<std::ptrdiff_t>(first));
    }

    // Kept as an index because appending may reallocate the buffer.
    const std::size_t headerAt = out.size();
    Put32(out, 0);  // byte size, filled in below
    Put32(out, kPolygonType);
    PutPoint(out, walk[0]);

    std::vector<OutlinePoint> lines, controls;
    PointKind controlKind = PointKind::Conic;
    const std::size_t count = walk.size();
    // The extra step at j == count revisits the start point, so control points still pending at
    // the end get their end point.
    for (std::size_t j = 1; j <= count; ++j) {
        const bool closing = j == count;
        const OutlinePoint p = closing ? walk[0] : walk[j];
        if (p.kind != PointKind::On) {
            PutRecord(out, kLineRecord, lines);
            lines.clear();
            if (!controls.empty() && controlKind != p.kind)
                controls.clear();  // a malformed mix: the curve is dropped
            controlKind = p.kind;
            controls.push_back(p);
            continue;
        }
        if (!controls.empty()) {
            controls.push_back(p);
            PutRecord(out, controlKind == PointKind::Cubic ? kCubicRecord : kQuadraticRecord, controls);
            controls.clear();
        } else if (!closing) {
            lines.push_back(p);
        }
    }
    PutRecord(out, kLineRecord, lines);
    // A triangle of on-curve points takes 36 bytes: 16 of header, then 4 plus two points of 8.
    const auto size = static_cast<std::uint32_t>(out.size() - headerAt);
    for (int b = 0; b < 4; ++b)
        out[headerAt + b] = static_cast<std::uint8_t>(size >> (8 * b));
}

}  // namespace qx::internal
