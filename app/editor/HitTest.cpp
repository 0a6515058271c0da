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

bool Filled(const CGraphFillProperties* fill)
{
    return fill != nullptr && fill->GetIntValue(CGraphFillProperties::kFillingOn) != 0;
}

double SegmentDistance(IntPoint p, IntPoint a, IntPoint b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double px = double(p.x) - a.x, py = double(p.y) - a.y;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(px - t * dx, py - t * dy);
}

bool NearPolyline(const std::vector<IntPoint>& points, bool closed, IntPoint p, int tolerance)
{
    if (points.size() == 1)
        return SegmentDistance(p, points[0], points[0]) <= tolerance;
    for (std::size_t i = 1; i < points.size(); ++i)
        if (SegmentDistance(p, points[i - 1], points[i]) <= tolerance)
            return true;
    return closed && points.size() > 2 && SegmentDistance(p, points.back(), points.front()) <= tolerance;
}

// The ellipse inscribed in the parallelogram of the reference points (corner, the two
// neighbours of it): whether the point lies within the tolerance of its line.
bool NearEllipse(const std::vector<IntPoint>& corners, IntPoint p, int tolerance)
{
    if (corners.size() < 4)
        return true;
    const double ux = double(corners[1].x) - corners[0].x, uy = double(corners[1].y) - corners[0].y;
    const double vx = double(corners[3].x) - corners[0].x, vy = double(corners[3].y) - corners[0].y;
    const double det = ux * vy - uy * vx;
    if (std::abs(det) < 1.0)
        return true;
    const double qx = double(p.x) - corners[0].x, qy = double(p.y) - corners[0].y;
    // Unit-square coordinates, the centre at 0: the ellipse is the circle of radius 1.
    const double s = 2.0 * (qx * vy - qy * vx) / det - 1.0;
    const double t = 2.0 * (ux * qy - uy * qx) / det - 1.0;
    const double r = std::hypot(s, t);
    const double radius = 0.5 * std::min(std::hypot(ux, uy), std::hypot(vx, vy));
    return std::abs(r - 1.0) * radius <= tolerance;
}

}  // namespace

bool InHollowOf(const qx::diagram::Node& node, IntPoint point, int tolerance)
{
    if (!node.GetChildren().empty())
        return false;
    if (const auto* rect = dynamic_cast<const CGraphRectComponent*>(&node)) {
        if (Filled(rect->GetFill()))
            return false;
        for (const auto& polygon : node.GetRegion().polygons)
            if (NearPolyline(polygon, true, point, tolerance))
                return false;
        return true;
    }
    if (const auto* polygon = dynamic_cast<const CGraphPolygonComponent*>(&node)) {
        const bool closed = polygon->IsClosed();
        if (closed && Filled(polygon->GetFill()))
            return false;
        return !NearPolyline(polygon->GetReferencePoints(), closed, point, tolerance);
    }
    if (const auto* ellipse = dynamic_cast<const CGraphEllipseComponent*>(&node)) {
        if (Filled(ellipse->GetFill()))
            return false;
        return !NearEllipse(ellipse->GetReferencePoints(), point, tolerance);
    }
    return false;
}

}  // namespace qx::editor
