// Polyline output and outlines of a graph object.
#include "core/devices/PDC.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/PointList.h"
#include "core/graphics/shapes/internal/HatchLists.h"
#include "core/persist/CDrawOptions.h"

#include <cmath>
#include <vector>

namespace {

// Each axis is tested on its own and the limit is exclusive: (10.0, 5.0) joins (10.9, 5.9), but
// not (11.0, 5.0).
bool Joins(const CPointF& a, const CPointF& b)
{
    return std::fabs(a.x - b.x) < 1.0f && std::fabs(a.y - b.y) < 1.0f;
}

}  // namespace

// Drops a pending polyline undrawn. Call FlushPolyline first if its points are still wanted.
void CGraphObject::BeginOutput(PDC* device)
{
    Out().m_pDevice = device;
    Out().m_pPolyline.reset();
}

// Nothing is drawn here: the segment goes into the pending polyline, which FlushPolyline sends to
// the device. Kind 0 extends the start, 1 the end, 2 both, and 3 leaves the segment as it is.
CPointF CGraphObject::EmitSegment(const CGraphVector& segment, CPointF& endOut, float extStart, float extEnd,
                                  int kind)
{
    CPointF start(segment.X0(), segment.Y0());
    CPointF end(segment.X1(), segment.Y1());
    if (extStart != 0.0f && (kind == 0 || kind == 2)) {
        const float dx = end.x - start.x, dy = end.y - start.y;
        const float len = std::sqrt(dx * dx + dy * dy);
        // A zero-length segment has no direction to extend along, and dividing by its length would
        // give NaN.
        if (len > 0.0f) {
            // The shift is cut to whole units. For (0,0) to (3,4) with extStart 5 the start moves
            // to (-3,-4); with extStart 0.9 both shifts truncate to 0 and nothing moves.
            start.x -= std::trunc(dx * extStart / len);
            start.y -= std::trunc(dy * extStart / len);
        }
    }
    if (extEnd != 0.0f && (kind == 1 || kind == 2)) {
        const float dx = end.x - start.x, dy = end.y - start.y;
        const float len = std::sqrt(dx * dx + dy * dy);
        if (len > 0.0f) {
            end.x += std::trunc(dx * extEnd / len);
            end.y += std::trunc(dy * extEnd / len);
        }
    }
    OutputState& out = Out();
    // The flush must come before m_LastSegment is overwritten below, since FlushPolyline draws the
    // old segment's end as its last point.
    if (out.m_pPolyline && !Joins(start, out.m_LastSegment.end))
        FlushPolyline();
    if (!out.m_pPolyline)
        out.m_pPolyline = std::make_unique<STLpIntVector>(16);
    // Only the start is stored. When the next segment joins, its start stands in for this end, so
    // a gap of less than one unit closes without an extra point.
    qx::AddPoint(*out.m_pPolyline, start.x, start.y);
    out.m_LastSegment = Segment{start, end};
    endOut = end;
    return end;
}

void CGraphObject::FlushPolyline()
{
    Rare* rare = RareIfMade();
    if (!rare || !rare->m_pOutput || !rare->m_pOutput->m_pPolyline)
        return;
    OutputState& out = *rare->m_pOutput;
    // Taking the list out first leaves no pending polyline on every path from here, even when
    // there is no device and the points are simply dropped.
    std::unique_ptr<STLpIntVector> line = std::move(out.m_pPolyline);
    const int n = qx::PointCount(*line);
    if (!out.m_pDevice || n == 0)
        return;
    const CPointF first = qx::PointAt(*line, 0);
    // The count covers the n stored starts plus the end of the last segment. Three joined segments
    // store 3 points, so MoveTo gets 4 and three LineTo calls follow.
    out.m_pDevice->MoveTo(qx::SaturateInt(first.x), qx::SaturateInt(first.y), n + 1);
    for (int k = 1; k < n; ++k) {
        const CPointF p = qx::PointAt(*line, k);
        out.m_pDevice->LineTo(qx::SaturateInt(p.x), qx::SaturateInt(p.y));
    }
    out.m_pDevice->LineTo(qx::SaturateInt(out.m_LastSegment.end.x), qx::SaturateInt(out.m_LastSegment.end.y));
}

void CGraphObject::OutlineShape(int shapeIndex, PDC* device, float extStart, float extEnd)
{
    CGraphShape* shape = GetShape(shapeIndex);
    if (shapeIndex < 0 || shapeIndex >= GetShapeCount() || !shape || shape->GetPolygonCount() == 0)
        return;
    const CDrawOptions* options = device ? device->GetDrawOptions() : nullptr;
    // Only with this option are segments cut at their intersections; otherwise each one goes to
    // EmitSegment whole.
    const bool cutting = options && options->m_bOverlappedLine;
    HatchIndex index;
    if (cutting) {
        qx::BuildHatchIndex(*this, shapeIndex, index);
        // This points at a local, so it has to be cleared before the function returns. BeginOutput
        // leaves it alone.
        Out().m_pHatchIndex = &index;
    }
    BeginOutput(device);
    for (int j = 0; j < shape->GetPolygonCount(); ++j) {
        const CGraphPolygon* polygon = shape->GetPolygon(j);
        if (!polygon->m_bDrawn)
            continue;
        const STLpIntVector* outline = polygon->GetOutlineOffset();
        if (outline && polygon->OutlineIsPolygons()) {
            // The loops of a split offset belong to this polygon: it is the one
            // that cutting must not cut the outline with.
            for (int k = 0; k < outline->Count(); ++k) {
                const CGraphPolygon* loop = outline->GetPtrAt<CGraphPolygon>(k);
                // A loop with a plain point list as its own outline offset is drawn from that; any
                // other loop is drawn from its flattened points.
                const STLpIntVector* points =
                    loop->GetOutlineOffset() && !loop->OutlineIsPolygons() ? loop->GetOutlineOffset()
                                                                           : loop->GetPoints();
                OutlineContour(shapeIndex, points, j, cutting, extStart, extEnd);
            }
            continue;
        }
        OutlineContour(shapeIndex, outline ? outline : polygon->GetPoints(), j, cutting, extStart, extEnd);
    }
    // The last run of segments is still pending here, as EmitSegment flushes only when a new
    // segment does not join.
    FlushPolyline();
    Out().m_pHatchIndex = nullptr;
}

void CGraphObject::OutlineContour(int shapeIndex, const STLpIntVector* points, int contourIndex, bool cutting,
                                  float extStart, float extEnd)
{
    if (!points)
        return;
    const int n = qx::PointCount(*points);
    if (n == 0)
        return;
    std::vector<CPointF> distinct;
    distinct.reserve(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const CPointF p = qx::PointAt(*points, k);
        // Repeats must go before kinds are assigned: a zero-length first or last segment would
        // take kind 0 or 1, and the extension would be lost. Only neighbours are compared, so a
        // closed contour keeps its returning first point.
        if (distinct.empty() || !(distinct.back() == p))
            distinct.push_back(p);
    }

    auto handOn = [&](const CGraphVector& segment, int kind) {
        CPointF end;
        if (!cutting) {
            EmitSegment(segment, end, extStart, extEnd, kind);
            return;
        }
        STLpIntVector stops(8);
        CollectIntersections(shapeIndex, contourIndex, segment, stops, false);
        if (stops.Count() == 0) {
            EmitSegment(segment, end, extStart, extEnd, kind);
            return;
        }
        // The segment's own end becomes the final stop, after the crossings found, so the stretch
        // behind the last crossing is covered too.
        qx::AddPoint(stops, segment.X1(), segment.Y1());
        end.Set(segment.X1(), segment.Y1());
        BuildHatchSegments(shapeIndex, contourIndex, segment, stops, 0.0f, extStart, extEnd, nullptr, end,
                           false, false);
    };

    if (distinct.size() == 1) {
        // A lone point becomes a zero-length segment. If it goes straight to EmitSegment, no
        // extension applies and the device gets MoveTo and LineTo at the same place.
        handOn(CGraphVector(distinct[0], distinct[0]), 2);
        return;
    }
    const size_t steps = distinct.size() - 1;
    for (size_t k = 0; k < steps; ++k) {
        // A two-point contour is one first segment: start extension only.
        const int kind = k == 0 ? 0 : (k + 1 == steps ? 1 : 3);
        handOn(CGraphVector(distinct[k], distinct[k + 1]), kind);
    }
}

// Shapes with a higher index can hide p, lower ones are not looked at. A negative polygonIndex
// asks about a point of the shape's interior, any other about a point on that polygon's contour.
bool CGraphObject::IsPointVisible(int shapeIndex, int polygonIndex, const CPointF& p) const
{
    const int shapes = GetShapeCount();
    for (int k = shapeIndex; k < shapes; ++k) {
        const CGraphShape* shape = GetShape(k);
        if (k < 0 || !shape)
            continue;
        const bool own = k == shapeIndex;
        // An unfilled shape hides nothing, but it has no interior either, so an interior query on
        // it fails at once.
        if (!shape->IsFill()) {
            if (own && polygonIndex < 0)
                return false;
            continue;
        }
        int sum = 0;
        for (int q = 0; q < shape->GetPolygonCount(); ++q) {
            const CGraphPolygon* polygon = shape->GetPolygon(q);
            // The polygon whose contour is being tested is left out, so it cannot hide its own
            // points.
            if (!polygon->m_bClosed || polygon->m_bStroke || (own && q == polygonIndex))
                continue;
            const int c = polygon->Contains(p);
            if (c != 0 && polygon->m_bWhite)
                return false;
            sum += c;
        }
        // A single shape uses the nonzero rule, several use parity. Two nested contours adding 1
        // each give 2: inside for a single shape, outside otherwise. Comparing with 0 also handles
        // negative sums, as -1 % 2 is -1.
        const bool inside = shapes == 1 ? sum != 0 : (sum % 2) != 0;
        if (own) {
            // An interior point must lie inside its own shape. A contour point is hidden by its
            // own shape only when that is the sole shape.
            if (polygonIndex < 0 ? !inside : (shapes == 1 && inside))
                return false;
        } else if (inside) {
            return false;
        }
    }
    return true;
}
