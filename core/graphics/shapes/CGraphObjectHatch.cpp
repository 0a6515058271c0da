// Hatch fill of a graph object: parallel scan lines on one common grid, cut at
// the contours of the shape and of the shapes drawn over it.
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/geometry/CTransMatrix.h"
#include "core/graphics/shapes/PointList.h"
#include "core/graphics/shapes/internal/HatchLists.h"
#include "core/devices/PDC.h"
#include "core/persist/CDrawOptions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct FillSettings {
    float distance = 10000.0f;
    float angle = 0.0f;
    int passes = 1;
    float increment = 0.0f;
    bool bidirectional = true;
    bool sorted = false;
    bool contour = false;
    float inset = 5000.0f;
};

FillSettings ReadSettings(const PDC* device)
{
    FillSettings s;
    if (const CDrawOptions* o = device->GetDrawOptions()) {
        // std::max returns its first argument when that is NaN, so a NaN spacing survives this
        // line and is caught by the negated comparison below.
        s.distance = std::max(o->m_fLineSpace, 1.0f);
        s.angle = o->m_fFillDirection;
        s.passes = o->m_iFillCycles;
        s.increment = o->m_fFillAngle;
        s.bidirectional = o->m_bFillBidirectional != 0;
        s.sorted = o->m_bFillSort != 0;
        s.contour = o->m_bFillMeander != 0;
        // With draw options present every default above is replaced, so stretches are shortened at
        // their ends only on a device without options.
        s.inset = 0.0f;
    }
    // NaN must not get past the comparison.
    if (!(s.distance >= device->GetMinResolution()))
        s.distance = std::max(device->GetMinResolution(), 1.0f);
    // The order of the segments comes from ChainAlongContours once all lines are scanned, so
    // alternating directions and sorting are switched off and all scan lines of a pass run the
    // same way.
    if (s.contour) {
        s.bidirectional = false;
        s.sorted = false;
    }
    return s;
}

// Intersects the scan segment with the edges of a float-pair point list.
void IntersectPairs(const STLpIntVector& points, const CGraphVector& scan, STLpIntVector& out)
{
    const int n = qx::PointCount(points);
    for (int k = 0; k + 1 < n; ++k) {
        const CGraphVector edge(qx::PointAt(points, k), qx::PointAt(points, k + 1));
        CPointF p;
        if (scan.Intersect(edge, p))
            qx::AddStop(out, p, nullptr, false);
    }
}

}  // namespace

// Each pass works in a frame turned by the fill angle: the box of the shape is turned back to find
// how far the lines must reach, and the lines are turned forward and stepped across it. Per line,
// CollectIntersections finds the stops and BuildHatchSegments cuts there; segments are emitted at
// once or gathered in groups and ordered after the last line.
void CGraphObject::FillShape(int shapeIndex, PDC* device, float lineWidth, float extStart, float extEnd)
{
    (void)lineWidth;  // the hatch lines are placed by their distance only
    CGraphShape* shape = GetShape(shapeIndex);
    if (!device || shapeIndex < 0 || shapeIndex >= GetShapeCount() || !shape || !shape->IsArea() ||
        shape->GetPolygonCount() == 0)
        return;
    const FillSettings s = ReadSettings(device);
    if (s.contour) {
        extStart = 0.0f;
        extEnd = 0.0f;
    }
    const double d = s.distance;
    double angle = s.angle;
    for (int pass = 0; pass < s.passes; ++pass) {
        if (pass > 0)
            angle += s.increment;
        CPointF min, max;
        if (!shape->GetBounds(min, max))
            return;
        CTransMatrix back;
        back.Rotate(-angle);
        // After turning, any of the four corners can be the outermost one, so the new extent has
        // to be taken over all of them.
        CPointF corners[4] = {{min.x, min.y}, {max.x, min.y}, {max.x, max.y}, {min.x, max.y}};
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        for (int c = 0; c < 4; ++c) {
            back.Transform(corners[c]);
            if (c == 0 || corners[c].x < xMin)
                xMin = corners[c].x;
            if (c == 0 || corners[c].x > xMax)
                xMax = corners[c].x;
            if (c == 0 || corners[c].y < yMin)
                yMin = corners[c].y;
            if (c == 0 || corners[c].y > yMax)
                yMax = corners[c].y;
        }
        // An infinite yMax would keep the line loop below from ending.
        if (!std::isfinite(xMin) || !std::isfinite(xMax) || !std::isfinite(yMin) || !std::isfinite(yMax))
            return;
        CTransMatrix turn;
        turn.Rotate(angle);
        // Lines of all shapes lie on one grid: multiples of d in the turned frame.
        const double y0 = std::ceil(yMin / d) * d;
        CPointF a(static_cast<float>(xMin), static_cast<float>(y0));
        CPointF b(static_cast<float>(xMax), static_cast<float>(y0));
        turn.Transform(a);
        turn.Transform(b);
        CPointF step(0.0f, static_cast<float>(d));
        turn.TransformVector(step);

        HatchIndex index;
        qx::BuildHatchIndex(*this, shapeIndex, index);
        // Lends the boxes to CollectIntersections for this pass. The index is a local of the loop
        // body, so the pointer must be cleared before the pass ends.
        Out().m_pHatchIndex = &index;
        BeginOutput(device);
        STLpIntVector groups(16);
        STLpIntVector* groupList = s.sorted || s.contour ? &groups : nullptr;
        CPointF currentEnd = a;
        // The limit is computed from the line number in double, so rounding in the stepped float
        // points does not change the number of lines. With y0 = 0, d = 10000 and yMax = 25000
        // there are three lines; one lying exactly on yMax is left out.
        for (long long line = 0; y0 + static_cast<double>(line) * d < yMax; ++line) {
            const CGraphVector scan(a, b);
            STLpIntVector stops(16);
            CollectIntersections(shapeIndex, -1, scan, stops, s.contour);
            // The line end acts as a stop so that the last stretch is closed too. In contour mode
            // a stretch has to end at a crossing, because the chaining works with the records of
            // the crossings.
            if (!s.contour)
                qx::AddStop(stops, b, nullptr, false);
            BuildHatchSegments(shapeIndex, -1, scan, stops, s.inset, extStart, extEnd, groupList, currentEnd,
                               s.bidirectional, s.contour);
            a += step;
            b += step;
            // Both ends have already moved on, so the swap reverses the next line but keeps it on
            // the grid.
            if (s.bidirectional)
                std::swap(a, b);
        }
        if (s.contour) {
            ChainAlongContours(groups, currentEnd);
            qx::DeleteGroups(groups, true);
            EndContourPass(shapeIndex);
        } else if (s.sorted) {
            // The scan finished at the last line, so the first sweep runs backwards and the
            // following ones alternate. A sweep takes one segment per group: a line cut into four
            // had one emitted during the scan and needs three sweeps for the rest.
            int left = EmitGroups(groups, currentEnd, -1, extStart, extEnd);
            for (int direction = 1; left > 0; direction = -direction)
                left = EmitGroups(groups, currentEnd, direction, extStart, extEnd);
            qx::DeleteGroups(groups, false);
        }
        FlushPolyline();
        Out().m_pHatchIndex = nullptr;
    }
}

// Starts at the filled shape and goes up through the later ones; earlier shapes add no stops. A
// negative shapeIndex covers all shapes, and skipPolygon -1 skips none. Stops are appended in
// polygon order, and BuildHatchSegments sorts them along the line.
void CGraphObject::CollectIntersections(int shapeIndex, int skipPolygon, const CGraphVector& scan,
                                        STLpIntVector& out, bool contourFollowing)
{
    for (int k = std::max(shapeIndex, 0); k < GetShapeCount(); ++k) {
        CGraphShape* shape = GetShape(k);
        if (!shape->IsFill())
            continue;
        for (int j = 0; j < shape->GetPolygonCount(); ++j) {
            if (k == shapeIndex && j == skipPolygon)
                continue;
            CGraphPolygon* polygon = shape->GetPolygon(j);
            if (!polygon->m_bClosed)
                continue;
            // Offsets may reach beyond the points' bounds: the boxes are those
            // of the lists intersected.
            const HatchIndex* hatchIndex = Out().m_pHatchIndex;
            const HatchIndex::Entry* indexed = hatchIndex ? hatchIndex->Find(k, j) : nullptr;
            HatchIndex::Entry measured;
            if (!indexed)
                measured = qx::MeasurePolygon(*polygon);
            const HatchIndex::Entry& entry = indexed ? *indexed : measured;
            if (!entry.all.valid || !scan.OverlapsBox(entry.all.min, entry.all.max))
                continue;
            STLpIntVector* list = polygon->GetPointList(contourFollowing);
            if (!list)
                continue;
            // The list holds either the points themselves or polygons that have point lists of
            // their own. Crossings get -1 as contour number in the first case and the position c
            // in the second.
            if (!qx::PointListHoldsPolygons(*polygon)) {
                if (contourFollowing)
                    CollectContourCrossings(*list, polygon, -1, scan, out);
                else
                    IntersectPairs(*list, scan, out);
                continue;
            }
            for (int c = 0; c < list->Count(); ++c) {
                // A contour without a recorded box is intersected without the quick test, so it is
                // not lost.
                if (c < static_cast<int>(entry.loops.size())) {
                    const HatchIndex::Box& box = entry.loops[static_cast<size_t>(c)];
                    if (!box.valid || !scan.OverlapsBox(box.min, box.max))
                        continue;
                }
                STLpIntVector* points = list->GetPtrAt<CGraphPolygon>(c)->GetPointList(contourFollowing);
                if (!points)
                    continue;
                if (contourFollowing)
                    CollectContourCrossings(*points, polygon, c, scan, out);
                else
                    IntersectPairs(*points, scan, out);
            }
        }
    }
}

// Walks the stops in scan order and keeps or drops the stretch between two neighbouring stops as a
// whole. Kept pieces leave in one of three ways: as triples for contour chaining, as one emitted
// segment plus a group of the others for sorting, or all emitted directly.
void CGraphObject::BuildHatchSegments(int shapeIndex, int polygonIndex, const CGraphVector& scan,
                                      STLpIntVector& intersections, float inset, float extStart, float extEnd,
                                      STLpIntVector* groups, CPointF& currentEnd, bool bidirectional,
                                      bool contourFollowing)
{
    const int stride = qx::StopStride(contourFollowing);
    const int n = intersections.Count() / stride;
    // Position is measured along the axis with the larger extent, and the sense makes it grow
    // along the line in either direction. A scan from x = 50000 to 10000 puts a stop at x = 30000
    // at key 20000 and the line end at 40000.
    const bool alongX = std::fabs(scan.X1() - scan.X0()) > std::fabs(scan.Y1() - scan.Y0());
    const float origin = alongX ? scan.X0() : scan.Y0();
    const float sense = (alongX ? scan.X1() - scan.X0() : scan.Y1() - scan.Y0()) < 0.0f ? -1.0f : 1.0f;
    auto key = [&](const CPointF& p) { return ((alongX ? p.x : p.y) - origin) * sense; };
    const float endKey = key(CPointF(scan.X1(), scan.Y1()));

    // Stops in scan order; of equal positions the later one in the list wins.
    std::vector<int> order;
    order.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        if (key(qx::StopPoint(intersections, stride, i)) <= endKey)
            order.push_back(i);
    // The sort must be stable: the loops below take the last of several equal stops and rely on
    // list order for that.
    std::stable_sort(order.begin(), order.end(), [&](int l, int r) {
        return key(qx::StopPoint(intersections, stride, l)) < key(qx::StopPoint(intersections, stride, r));
    });

    CPointF position(scan.X0(), scan.Y0());
    float positionKey = 0.0f;
    ContourRecord* positionRecord = nullptr;
    size_t next = 0;
    // A crossing right at the scan start is where the first stretch begins.
    while (next < order.size() && key(qx::StopPoint(intersections, stride, order[next])) <= positionKey) {
        positionRecord = qx::StopRecord(intersections, stride, order[next]);
        ++next;
    }

    struct Piece {
        CPointF start;
        CPointF end;
        CGraphVector Vector() const { return CGraphVector(start, end); }
    };
    std::vector<Piece> segments;
    std::vector<ContourRecord*> records;  // start and end record per segment
    while (next < order.size()) {
        const float stopKey = key(qx::StopPoint(intersections, stride, order[next]));
        while (next + 1 < order.size() &&
               key(qx::StopPoint(intersections, stride, order[next + 1])) <= stopKey)
            ++next;
        const int stop = order[next++];
        const CPointF target = qx::StopPoint(intersections, stride, stop);
        ContourRecord* targetRecord = qx::StopRecord(intersections, stride, stop);
        CGraphVector stretch(position, target);
        const float length = (target - position).Length();
        // Stretches under one unit are dropped. With an inset of 5000 so is everything up to
        // 10000, because cutting the inset off both ends would leave nothing.
        bool keep = length >= 1.0f;
        if (keep && inset > 0.0f) {
            if (length <= 2.0f * inset)
                keep = false;
            else
                stretch.Shorten(inset);
        }
        if (keep) {
            // No collected contour crosses between two neighbouring stops, so one point in the
            // middle decides for the whole stretch.
            const CPointF mid((stretch.X0() + stretch.X1()) * 0.5f, (stretch.Y0() + stretch.Y1()) * 0.5f);
            if (IsPointVisible(shapeIndex, polygonIndex, mid)) {
                segments.push_back({CPointF(stretch.X0(), stretch.Y0()), CPointF(stretch.X1(), stretch.Y1())});
                records.push_back(positionRecord);
                records.push_back(targetRecord);
            }
        }
        // Moves on to the stop itself even if the stretch was dropped or shortened, so the next
        // one starts at the crossing.
        position = target;
        positionKey = stopKey;
        positionRecord = targetRecord;
    }

    if (contourFollowing && groups) {
        // Each segment takes three entries: the vector, its start record and its end record. A
        // line without segments still adds an empty group. Vectors that cannot be stored are
        // deleted here, but the records are not owned.
        auto group = std::make_unique<STLpIntVector>(static_cast<int>(std::max<size_t>(segments.size() * 3, 3)));
        for (size_t k = 0; k < segments.size(); ++k) {
            auto* segment = new CGraphVector(segments[k].start, segments[k].end);
            const intptr_t triple[3] = {reinterpret_cast<intptr_t>(segment),
                                        reinterpret_cast<intptr_t>(records[2 * k]),
                                        reinterpret_cast<intptr_t>(records[2 * k + 1])};
            if (!qx::InsertItems(*group, group->Count(), triple, 3))
                delete segment;
        }
        if (groups->Add(group.get())) {
            group.release();
            return;
        }
        for (int k = 0; k < group->Count(); k += 3)
            delete group->GetPtrAt<CGraphVector>(k);
        return;
    }
    size_t first = 0;
    if (groups && segments.size() > 1) {
        // In bidirectional mode with an open polyline the piece starting nearest to the current
        // end goes first, otherwise the first in scan order. Lines with fewer than two segments
        // skip this block and add no group.
        if (bidirectional && Out().m_pPolyline) {
            float best = 0.0f;
            for (size_t k = 0; k < segments.size(); ++k) {
                const float dx = segments[k].start.x - currentEnd.x, dy = segments[k].start.y - currentEnd.y;
                const float dist = dx * dx + dy * dy;
                if (k == 0 || dist < best) {
                    best = dist;
                    first = k;
                }
            }
        }
        EmitSegment(segments[first].Vector(), currentEnd, extStart, extEnd, 2);
        auto group = std::make_unique<STLpIntVector>(static_cast<int>(segments.size()));
        for (size_t k = 0; k < segments.size(); ++k) {
            if (k == first)
                continue;
            auto* segment = new CGraphVector(segments[k].start, segments[k].end);
            if (!group->Add(segment))
                delete segment;
        }
        if (groups->Add(group.get()))
            group.release();
        else
            group->DeleteAll<CGraphVector>();
        return;
    }
    for (const Piece& segment : segments)
        EmitSegment(segment.Vector(), currentEnd, extStart, extEnd, 2);
}

// Compares squared distances to the segment starts only, so segments keep their direction; the
// first of equals wins. The source list is unchanged and the other pointers are copied to rest, so
// the caller must give up one of the two lists. Returns null for an empty list.
CGraphVector* CGraphObject::TakeNearest(STLpIntVector& segments, const CPointF& p, STLpIntVector& rest)
{
    int nearest = -1;
    float best = 0.0f;
    for (int k = 0; k < segments.Count(); ++k) {
        const CGraphVector* s = segments.GetPtrAt<CGraphVector>(k);
        const float dx = s->X0() - p.x, dy = s->Y0() - p.y;
        const float dist = dx * dx + dy * dy;
        if (nearest < 0 || dist < best) {
            best = dist;
            nearest = k;
        }
    }
    for (int k = 0; k < segments.Count(); ++k)
        if (k != nearest)
            rest.Add(*segments.GetAt(k));
    return nearest < 0 ? nullptr : segments.GetPtrAt<CGraphVector>(nearest);
}

// Makes one sweep over the groups, emitting from each the segment nearest to the current end, and
// returns how many groups still hold segments. A negative direction visits the last group first.
int CGraphObject::EmitGroups(STLpIntVector& groups, CPointF& currentEnd, int direction, float extStart,
                             float extEnd)
{
    const int n = groups.Count();
    int left = 0;
    for (int v = 0; v < n; ++v) {
        const int g = direction < 0 ? n - 1 - v : v;
        auto* group = groups.GetPtrAt<STLpIntVector>(g);
        if (group->Count() == 0)
            continue;
        if (group->Count() == 1) {
            std::unique_ptr<CGraphVector> segment(group->GetPtrAt<CGraphVector>(0));
            // The unique_ptr owns the segment now, so the group must no longer hold its pointer
            // when the groups are deleted.
            group->RemoveAll();
            EmitSegment(*segment, currentEnd, extStart, extEnd, 2);
            continue;
        }
        auto rest = std::make_unique<STLpIntVector>(group->Count());
        std::unique_ptr<CGraphVector> segment(TakeNearest(*group, currentEnd, *rest));
        if (rest->Count() + 1 != group->Count()) {
            // The rest could not be kept: leave the group as it was.
            segment.release();
            ++left;
            continue;
        }
        EmitSegment(*segment, currentEnd, extStart, extEnd, 2);
        // Just the old list goes; the remaining vectors belong to rest, which takes over the slot
        // so that the groups keep their order.
        delete group;
        *groups.GetAt(g) = reinterpret_cast<intptr_t>(rest.release());
        if (groups.GetPtrAt<STLpIntVector>(g)->Count() > 0)
            ++left;
    }
    return left;
}
