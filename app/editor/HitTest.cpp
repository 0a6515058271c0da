/*
 * Tells a hit on the outline of an unfilled shape from a point in its empty inside. Each supported
 * shape is reduced to a polyline, from its region, its reference points or a sampled ellipse, and
 * the point's distance to the nearest segment is compared with the tolerance. Filled closed
 * shapes, nodes with children and other node types are never hollow. The functions keep no state
 * between calls.
 */
#include "app/editor/HitTest.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/components/CGraphEllipseComponent.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "platform/diagram/Node.h"

namespace qx::editor {

namespace {

using qx::diagram::IntPoint;

// A shape without fill properties counts as unfilled.
bool Filled(const CGraphFillProperties* fill)
{
    return fill != nullptr && fill->GetIntValue(CGraphFillProperties::kFillingOn) != 0;
}

// Projects p onto the line and clamps the foot to the segment. From 0,0 to 10,0, the point 3,4 has
// t 0.3 and distance 4; the point 13,4 has t cut from 1.3 to 1 and distance 5. A segment of no
// length gives the distance to a.
double SegmentDistance(IntPoint p, IntPoint a, IntPoint b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double px = double(p.x) - a.x, py = double(p.y) - a.y;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(px - t * dx, py - t * dy);
}

// A distance equal to the tolerance is still near. An empty list is near nothing.
bool NearPolyline(const std::vector<IntPoint>& points, bool closed, IntPoint p, int tolerance)
{
    if (points.size() == 1)
        return SegmentDistance(p, points[0], points[0]) <= tolerance;
    for (std::size_t i = 1; i < points.size(); ++i)
        if (SegmentDistance(p, points[i - 1], points[i]) <= tolerance)
            return true;
    // Two points need no closing segment; it would repeat the only one.
    return closed && points.size() > 2 && SegmentDistance(p, points.back(), points.front()) <= tolerance;
}

// The outline of an ellipse, arc, pie or chord: the ellipse inscribed in the parallelogram
// of the reference points (a corner, then its neighbours along y and x), from the start
// to the end angle, closed through the centre (2) or by the chord (3), as a polyline.
std::vector<IntPoint> EllipseOutline(const std::vector<IntPoint>& corners, int kind, int startAngle, int endAngle,
                                     bool& closed)
{
    std::vector<IntPoint> points;
    closed = true;
    if (corners.size() < 4)
        return points;
    const double ux = double(corners[1].x) - corners[0].x, uy = double(corners[1].y) - corners[0].y;
    const double vx = double(corners[3].x) - corners[0].x, vy = double(corners[3].y) - corners[0].y;
    // Maps cosine and sine from -1..1 to 0..1 along the two edges, so the curve follows a turned
    // or skewed parallelogram. With corners 0,0, 0,100, 200,100 and 200,0, an angle of 0 gives
    // 200,50 and at(0, 0) the centre 100,50.
    auto at = [&](double c, double s) {
        const double fx = (c + 1.0) / 2.0, fy = (s + 1.0) / 2.0;
        return IntPoint{static_cast<std::int32_t>(std::lround(corners[0].x + fx * vx + fy * ux)),
                        static_cast<std::int32_t>(std::lround(corners[0].y + fx * vy + fy * uy))};
    };
    const bool arc = kind >= 1 && kind <= 3;
    double from = arc ? startAngle : 0.0;
    double to = arc ? endAngle : 360.0;
    // The end must lie past the start: 270 to 90 becomes 270 to 450, and equal angles make a full
    // turn.
    while (to <= from)
        to += 360.0;
    constexpr double kPi = 3.14159265358979323846;
    constexpr int kSegments = 96;
    // Steps follow the sweep: 96 for a full turn, 48 for half, and at least 4 for a short arc.
    const int steps = std::max(4, static_cast<int>(std::ceil(kSegments * (to - from) / 360.0)));
    for (int i = 0; i <= steps; ++i) {
        const double a = (from + (to - from) * i / steps) * kPi / 180.0;
        points.push_back(at(std::cos(a), std::sin(a)));
    }
    // The centre comes last, so the closing segment draws the second radius back to the start.
    if (kind == 2)
        points.push_back(at(0.0, 0.0));
    closed = kind != 1;
    return points;
}

}  // namespace

bool InHollowOf(const qx::diagram::Node& node, IntPoint point, int tolerance)
{
    if (!node.GetChildren().empty())
        return false;
    if (const auto* rect = dynamic_cast<const CGraphRectComponent*>(&node)) {
        if (Filled(rect->GetFill()))
            return false;
        // The outline comes from the region's polygons, each taken as closed.
        for (const auto& polygon : node.GetRegion().polygons)
            if (NearPolyline(polygon, true, point, tolerance))
                return false;
        return true;
    }
    if (const auto* polygon = dynamic_cast<const CGraphPolygonComponent*>(&node)) {
        const bool closed = polygon->IsClosed();
        // Fill matters only when the polygon is closed; an open polyline is tested by its line
        // alone.
        if (closed && Filled(polygon->GetFill()))
            return false;
        return !NearPolyline(polygon->GetReferencePoints(), closed, point, tolerance);
    }
    if (const auto* ellipse = dynamic_cast<const CGraphEllipseComponent*>(&node)) {
        if (Filled(ellipse->GetFill()))
            return false;
        bool closed = true;
        const std::vector<IntPoint> outline = EllipseOutline(ellipse->GetReferencePoints(), ellipse->GetArcKind(),
                                                             ellipse->GetStartAngle(), ellipse->GetEndAngle(), closed);
        // Too few reference points leave no outline, and the shape then counts as hit, not hollow.
        return !outline.empty() && !NearPolyline(outline, closed, point, tolerance);
    }
    return false;
}

}  // namespace qx::editor
