/*
 * Tests points against polygons and rectangles against each other, taking integer coordinates and
 * computing distances in double. RegionHitTest rests on RegionHitIndex, which asks Inside about a
 * polygon's area and then SegmentDistance about its edges before going on to the next polygon.
 * Rectangle borders belong to the rectangle, so two that share only an edge intersect.
 */
#include "platform/diagram/Region.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qx::diagram {

namespace {

bool Inside(const std::vector<IntPoint>& polygon, double x, double y)
{
    bool inside = false;
    std::size_t n = polygon.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        double xi = polygon[i].x, yi = polygon[i].y, xj = polygon[j].x, yj = polygon[j].y;
        // Only edges with ends on different sides of y count, which also keeps yj - yi from being
        // zero. For the square (0,0) to (10,10) and the point (5,5), the edge at x = 10 flips the
        // flag and the one at x = 0 does not: inside.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

double SegmentDistance(IntPoint a, IntPoint b, double x, double y)
{
    double vx = static_cast<double>(b.x) - a.x, vy = static_cast<double>(b.y) - a.y;
    double wx = x - a.x, wy = y - a.y;
    double len2 = vx * vx + vy * vy;
    // The clamp keeps the nearest point on the segment; a segment of length zero uses its start.
    double t = len2 > 0 ? std::clamp((wx * vx + wy * vy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(wx - t * vx, wy - t * vy);
}

}  // namespace

bool IntRect::Contains(const IntRect& o) const
{
    return o.left >= left && o.right <= right && o.top >= top && o.bottom <= bottom;
}

bool IntRect::Intersects(const IntRect& o) const
{
    return o.left <= right && o.right >= left && o.top <= bottom && o.bottom >= top;
}

bool Region::IsEmpty() const
{
    return std::all_of(polygons.begin(), polygons.end(), [](const auto& p) { return p.empty(); });
}

IntRect Region::GetBounds() const
{
    // Starts inverted, so the first point sets all four sides.
    IntRect r{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(),
              std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()};
    for (const auto& polygon : polygons) {
        for (IntPoint p : polygon) {
            r.left = std::min(r.left, p.x);
            r.top = std::min(r.top, p.y);
            r.right = std::max(r.right, p.x);
            r.bottom = std::max(r.bottom, p.y);
        }
    }
    return r;
}

int RegionHitIndex(const Region& region, IntPoint point, int tolerance)
{
    double x = point.x, y = point.y;
    for (std::size_t k = 0; k < region.polygons.size(); ++k) {
        const auto& polygon = region.polygons[k];
        if (polygon.empty())
            continue;
        if (polygon.size() >= 3 && Inside(polygon, x, y))
            return static_cast<int>(k);
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            IntPoint a = polygon[i];
            // The index wraps to close the polygon; a single point becomes a segment of length
            // zero and is hit within tolerance.
            IntPoint b = polygon[(i + 1) % polygon.size()];
            if (SegmentDistance(a, b, x, y) <= tolerance)
                return static_cast<int>(k);
        }
    }
    return -1;
}

bool RegionHitTest(const Region& region, IntPoint point, int tolerance)
{
    return RegionHitIndex(region, point, tolerance) >= 0;
}

}  // namespace qx::diagram
