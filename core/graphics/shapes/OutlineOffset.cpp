/*
 * Builds a contour parallel to a flattened polygon at a given distance. MakeOutlineOffset and
 * MakeFillOffset pass the flattened points to OffsetPointList, which displaces the edges, joins
 * them with clipped miters and then resolves the crossings this creates. When the contour shrinks,
 * SplitLoops divides it at its crossings, found with ClassifySegments for open lists, and keeps
 * loops of the wanted orientation. Lists are passed on by raw pointer along this path, so each
 * step either hands its list on or deletes it. The polygon must have been flattened first, or no
 * offset is made.
 */
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/PointList.h"
#include "core/graphics/shapes/internal/CrossingCut.h"
#include "core/graphics/shapes/internal/LoopSplit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kEps = 1e-14;

using qx::AddPoint;
using qx::PointAt;
using qx::PointCount;

int Sign(float v) { return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0); }

// First crossing ('S') of an edge a with an edge b, b searched from the end of the
// list backwards down to a + gap. Returns false when there is none.
bool FindCrossing(const STLpIntVector& list, int gap, int& outA, int& outB, CPointF& x)
{
    const int n = PointCount(list);
    for (int a = 0; 2 * a < list.Count() - 2; ++a) {
        const CPointF p1 = PointAt(list, a), p2 = PointAt(list, a + 1);
        // The closing edge (n - 2) ends on P0 and so touches edge 0, but it can cross
        // any later edge: leaving it out would keep such loops unresolved.
        for (int b = a > 0 ? n - 2 : n - 3; b >= a + gap; --b) {
            const CPointF p3 = PointAt(list, b), p4 = PointAt(list, b + 1);
            const SegmentClass c = ClassifySegments(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y);
            if (c.code == 'S') {
                outA = a;
                outB = b;
                x = c.point;
                return true;
            }
        }
    }
    return false;
}

void AppendRange(STLpIntVector& to, const STLpIntVector& from, int first, int last)
{
    for (int i = first; i <= last; ++i) {
        const CPointF p = PointAt(from, i);
        AddPoint(to, p.x, p.y);
    }
}

}  // namespace

SegmentClass ClassifySegments(float fx1, float fy1, float fx2, float fy2, float fx3, float fy3,
                              float fx4, float fy4)
{
    // Widened to double because the products below are compared with 1e-14, far finer than float
    // resolves at usual coordinates.
    const double x1 = fx1, y1 = fy1, x2 = fx2, y2 = fy2, x3 = fx3, y3 = fy3, x4 = fx4, y4 = fy4;
    SegmentClass r;
    if (std::max(x1, x2) < std::min(x3, x4) || std::max(x3, x4) < std::min(x1, x2) ||
        std::max(y1, y2) < std::min(y3, y4) || std::max(y3, y4) < std::min(y1, y2))
        return r;
    if ((x1 == x2 && y1 == y2) || (x3 == x4 && y3 == y4))
        return r;
    const double dx1 = x2 - x1, dy1 = y2 - y1, dx2 = x4 - x3, dy2 = y4 - y3;
    // Signed side of the first segment's line on which each end of the second lies; opposite signs
    // mean that the second crosses that line.
    const double s3 = dy1 * (x3 - x1) - dx1 * (y3 - y1);
    const double s4 = dy1 * (x4 - x1) - dx1 * (y4 - y1);
    const bool opposite = (s3 > kEps && s4 < -kEps) || (s3 < -kEps && s4 > kEps);
    const bool onLine = std::fabs(s3) < kEps &&
                        (std::fabs(s4) < kEps || (std::fabs(dx2) < kEps && std::fabs(dy2) < kEps));
    const bool endOnLine = std::fabs(s3) >= kEps && std::fabs(s4) < kEps && std::fabs(dx1) < kEps &&
                           std::fabs(dy1) < kEps;
    if (!opposite && !onLine && !endOnLine)
        return r;

    const bool vert1 = std::fabs(dx1) < kEps, vert2 = std::fabs(dx2) < kEps;
    const bool hor1 = std::fabs(dy1) < kEps, hor2 = std::fabs(dy2) < kEps;
    // Vertical segments have no slope to compare, so a pair of them leaves here as 'P'.
    if (vert1 && vert2) {
        r.code = 'P';
        return r;
    }
    const double m1 = vert1 ? 0.0 : dy1 / dx1;
    const double m2 = vert2 ? 0.0 : dy2 / dx2;
    double xx = 0.0, xy = 0.0;
    // Horizontal and vertical cases come first because the general formula would take the
    // placeholder slope 0 of a vertical segment at face value.
    if (hor1 && !hor2) {
        xx = x3 + dx2 * (y1 - y3) / dy2;
        xy = y1;
    } else if (hor2 && !hor1) {
        xx = x1 + dx1 * (y3 - y1) / dy1;
        xy = y3;
    } else if (vert2) {
        xx = x3;
        xy = y1 + (x3 - x1) * m1;
    } else if (vert1) {
        xx = x1;
        xy = y3 + (x1 - x3) * m2;
    } else if (std::fabs(m1 - m2) < kEps) {
        // Equal slopes: the same intercept makes the lines coincide ('C'), a different one makes
        // them parallel ('P').
        r.code = std::fabs((y1 - x1 * m1) - (y3 - x3 * m2)) < kEps ? 'C' : 'P';
        return r;
    } else {
        xx = ((y3 - y1) + x1 * m1 - x3 * m2) / (m1 - m2);
        xy = y1 + m1 * (xx - x1);
    }
    // Position along a segment, 0 at its start and 1 at its end, measured in x unless the x extent
    // is nearly zero.
    auto param = [](double px, double py, double ax, double ay, double dx, double dy) {
        if (std::fabs(dx) > kEps)
            return (px - ax) / dx;
        if (std::fabs(dy) > kEps)
            return (py - ay) / dy;
        return 1.0;
    };
    const double t1 = param(xx, xy, x1, y1, dx1, dy1);
    const double t2 = param(xx, xy, x3, y3, dx2, dy2);
    // 'S' needs the point within both segments; 'L' means that the lines meet beyond an end. For
    // (0,0)-(10,10) and (0,10)-(10,0) the point is (5,5) with both positions 0.5, hence 'S'.
    r.code = t1 >= 0.0 && t1 <= 1.0 && t2 >= 0.0 && t2 <= 1.0 ? 'S' : 'L';
    r.point.Set(static_cast<float>(xx), static_cast<float>(xy));
    return r;
}

namespace {

// The plain search, for lists that are not closed.
void SplitOpenLoops(STLpIntVector* list, STLpIntVector& result, bool keepPositive)
{
    // Worked from an explicit stack (first loop on top) so that long outlines with
    // many crossings cannot exhaust the call stack; the order of the results is that
    // of the recursive form.
    std::vector<STLpIntVector*> todo{list};
    while (!todo.empty()) {
        STLpIntVector* cur = todo.back();
        todo.pop_back();
        if (!cur)
            continue;
        int a = 0, b = 0;
        CPointF x;
        if (FindCrossing(*cur, 2, a, b, x)) {
            const int n = PointCount(*cur);
            // The contour is cut at x into two closed loops. With 6 points, a = 1 and b = 3, loop1
            // is x, 4, 5, 1, x and loop2 is x, 2, 3, x.
            auto* loop1 = new STLpIntVector(std::max(2 * (n - b + a + 2), 8));
            AddPoint(*loop1, x.x, x.y);
            AppendRange(*loop1, *cur, b + 1, n - 1);
            AppendRange(*loop1, *cur, 1, a);
            AddPoint(*loop1, x.x, x.y);
            auto* loop2 = new STLpIntVector(std::max(2 * (b - a + 2), 8));
            AddPoint(*loop2, x.x, x.y);
            AppendRange(*loop2, *cur, a + 1, b);
            AddPoint(*loop2, x.x, x.y);
            // Both loops have at least one point fewer than cur, because b - a lies between 2 and
            // n - 3. That makes the splitting come to an end.
            delete cur;
            todo.push_back(loop2);
            todo.push_back(loop1);
            continue;
        }
        // Orientation gives 0 for loops of up to about 5 square units, so slivers are dropped
        // along with loops of the wrong direction. A kept loop passes to result; otherwise it is
        // deleted.
        const int o = Orientation(cur);
        if (o != 0 && (o > 0) == keepPositive && result.Add(cur))
            continue;
        delete cur;
    }
}

}  // namespace

void SplitLoops(STLpIntVector* list, STLpIntVector& result, bool keepPositive)
{
    if (!list)
        return;
    const int count = list->Count();
    // Closed: the last point holds the first one's bits.
    if (count >= 8 && *list->GetAt(0) == *list->GetAt(count - 2) && *list->GetAt(1) == *list->GetAt(count - 1))
        qx::SplitClosedLoops(list, result, keepPositive);
    else
        SplitOpenLoops(list, result, keepPositive);
}

void CGraphPolygon::MakeOutlineOffset(float b, bool positive)
{
    if (!m_pFlat)
        return;  // never flattened: no points, no offset
    Flattened& flat = *m_pFlat;
    // Must come before OffsetPointList, which overwrites the flag telling DeleteOffset what the
    // old list holds.
    DeleteOffset(flat.outline, flat.outlinePolygons);
    if (flat.points)
        flat.outline.reset(OffsetPointList(flat.points.get(), positive ? b : -b, flat.outlinePolygons));
}

void CGraphPolygon::MakeFillOffset(float c, bool positive)
{
    if (!m_pFlat)
        return;
    // Same order as for the outline: the old fill goes while its flag still describes it.
    Flattened& flat = *m_pFlat;
    DeleteOffset(flat.fill, flat.fillPolygons);
    if (flat.points)
        flat.fill.reset(OffsetPointList(flat.points.get(), positive ? c : -c, flat.fillPolygons));
}

namespace {

// Where the line through b with direction e1 meets the line through a with
// direction e2; false for parallel lines.
bool LineCrossing(const CPointF& b, const CPointF& e1, const CPointF& a, const CPointF& e2, CPointF& x)
{
    // The ends already meet, so no slopes are needed, and even parallel lines have an answer here.
    if (a == b) {
        x = b;
        return true;
    }
    // Vertical directions are handled apart to avoid dividing by zero. With b = (10,0), e1 =
    // (1,0), a = (11,1) and e2 = (0,1), the second case gives (11,0).
    if (e1.x == 0.0f) {
        if (e2.x == 0.0f)
            return false;
        x.Set(b.x, a.y + (b.x - a.x) * e2.y / e2.x);
        return true;
    }
    if (e2.x == 0.0f) {
        x.Set(a.x, b.y + (a.x - b.x) * e1.y / e1.x);
        return true;
    }
    const float m1 = e1.y / e1.x, m2 = e2.y / e2.x;
    if (m1 == m2)
        return false;
    x.x = ((a.y - b.y) + b.x * m1 - a.x * m2) / (m1 - m2);
    x.y = b.y + m1 * (x.x - b.x);
    return true;
}

// How far v lies beyond both p and q (0 when between them).
float Beyond(float v, float p, float q, int& side)
{
    // The side is +1 above both, -1 below both. For v = 12 between limits 5 and 9 the result is 3
    // with side 1.
    side = 0;
    if (v > p && v > q) {
        side = 1;
        return v - std::max(p, q);
    }
    if (v < p && v < q) {
        side = -1;
        return std::min(p, q) - v;
    }
    return 0.0f;
}

}  // namespace

STLpIntVector* CGraphPolygon::OffsetPointList(const STLpIntVector* points, float d, bool& polygons)
{
    if (!points)
        return nullptr;
    const int n = PointCount(*points);
    if (n == 0)
        return nullptr;

    // Every edge displaced along its normal; short edges go for positive distances.
    auto edges = std::make_unique<STLpIntVector>(std::max(4 * n, 8));
    double s = 0.0;
    CPointF min = PointAt(*points, 0), max = min;
    for (int i = 0; i < n; ++i) {
        const CPointF p = PointAt(*points, i), q = PointAt(*points, (i + 1) % n);
        // Signed area sum: its sign gives the contour's direction. The index wraps, so the edge
        // from the last point to the first is included; a repeated closing point has zero length
        // and is skipped below.
        s += 0.001 * (static_cast<double>(p.y) + q.y) * (static_cast<double>(q.x) - p.x);
        min.x = std::min(min.x, p.x);
        min.y = std::min(min.y, p.y);
        max.x = std::max(max.x, p.x);
        max.y = std::max(max.y, p.y);
        const float len = (q - p).Length();
        // With d = 30, edges shorter than 10 are left out; their neighbours are joined across the
        // gap later.
        if (len != 0.0f && (d <= 0.0f || len >= d / 3.0f)) {
            // The normal (dy, -dx) scaled to length d. An edge from (0,0) to (10,0) with d = 2
            // moves by (0,-2).
            const CPointF v = CPointF(q.y - p.y, p.x - q.x) * (d / len);
            AddPoint(*edges, p.x + v.x, p.y + v.y);
            AddPoint(*edges, q.x + v.x, q.y + v.y);
        }
    }
    // Too small for the offset.
    if (max.x - min.x < d || max.y - min.y < d)
        return nullptr;
    const bool positive = s > 0.0;
    // True when the offset goes inward: a contour with positive s shrinks for positive d, one with
    // negative s for negative d. Shrinking can break a contour into several loops.
    const bool split = (s > 0.0 && d > 0.0) || (s <= 0.0 && d < 0.0);

    // Joined outline: clipped miters at outer corners with a gap.
    const int ne = PointCount(*edges) / 2;
    const float ad = std::fabs(d);
    // Gaps of up to a tenth of the distance get no miter; the next edge's start is simply joined
    // on.
    const float gap2 = (d / 10.0f) * (d / 10.0f);
    auto* joined = new STLpIntVector(std::max(6 * ne + 2, 8));
    for (int k = 0; k < ne; ++k) {
        const CPointF ak = PointAt(*edges, 2 * k), bk = PointAt(*edges, 2 * k + 1);
        const int k1 = (k + 1) % ne;
        const CPointF an = PointAt(*edges, 2 * k1), bn = PointAt(*edges, 2 * k1 + 1);
        AddPoint(*joined, ak.x, ak.y);
        AddPoint(*joined, bk.x, bk.y);
        const CPointF g = an - bk;
        if (!(g.x * g.x + g.y * g.y > gap2))
            continue;
        const CPointF e1 = bk - ak, e2 = bn - an;
        // At an inner corner the displaced edges overlap instead of leaving a gap. They are joined
        // directly, and the crossing is resolved afterwards.
        if (Sign(e2.x * e1.y - e2.y * e1.x) == Sign(d))
            continue;  // an inner corner
        CPointF x;
        if (!LineCrossing(bk, e1, an, e2, x))
            continue;
        int sideX = 0, sideY = 0;
        // Overshoot of the miter tip past both edge ends on each axis. Up to ad it is accepted and
        // set to 0; beyond that the tip is cut.
        float ex = Beyond(x.x, bk.x, an.x, sideX);
        float ey = Beyond(x.y, bk.y, an.y, sideY);
        if (ad >= ex)
            ex = 0.0f;
        if (ad >= ey)
            ey = 0.0f;
        if (ex == 0.0f && ey == 0.0f) {
            AddPoint(*joined, x.x, x.y);
        } else if (ey <= ex) {
            // The larger overshoot decides the axis, so ex is above 0 here. With ad = 10, bk =
            // (0,0), an = (0,20) and tip (40,10), ex is 40 and the spike becomes (10,2.5) and
            // (10,17.5).
            AddPoint(*joined, bk.x + sideX * ad, bk.y + ad * (x.y - bk.y) / ex);
            AddPoint(*joined, an.x + sideX * ad, an.y + ad * (x.y - an.y) / ex);
        } else {
            AddPoint(*joined, bk.x + (x.x - bk.x) * ad / ey, bk.y + sideY * ad);
            AddPoint(*joined, an.x + (x.x - an.x) * ad / ey, an.y + sideY * ad);
        }
    }
    edges.reset();
    const int nj = PointCount(*joined);
    // Closes the contour, so that the edge back to the start takes part in the search for
    // crossings.
    if (nj > 0 && !(PointAt(*joined, nj - 1) == PointAt(*joined, 0))) {
        const CPointF first = PointAt(*joined, 0);
        AddPoint(*joined, first.x, first.y);
    }

    // Crossings resolved into loops.
    STLpIntVector result(4);
    if (split) {
        // The loops kept run in the same direction as the source contour; reversed ones come from
        // parts that the offset has consumed.
        SplitLoops(joined, result, positive);
    } else {
        STLpIntVector* cut = qx::CutCrossings(joined, 4);
        cut = qx::CutCrossings(cut, 2);
        if (!result.Add(cut))
            delete cut;
    }

    // A single loop is returned as a plain point list, and the flattened bounds become those of
    // this loop.
    if (result.Count() == 1) {
        polygons = false;
        auto* list = result.GetPtrAt<STLpIntVector>(0);
        Flattened& flat = Flat();
        qx::PointListBounds(*list, flat.min, flat.max);
        return list;
    }
    // With several loops, or none, the returned list holds CGraphPolygon pointers instead of
    // points. The flag tells the two forms apart.
    polygons = true;
    auto* out = new STLpIntVector(std::max(result.Count(), 4));
    for (int i = 0; i < result.Count(); ++i) {
        auto* poly = new CGraphPolygon(*this, result.GetPtrAt<STLpIntVector>(i));
        if (!out->Add(poly)) {
            delete poly;
            continue;
        }
        CPointF pmin, pmax;
        if (!poly->GetBounds(pmin, pmax))
            continue;
        Flattened& flat = Flat();
        // The first polygon added starts the bounds afresh; later ones widen them.
        if (out->Count() == 1) {
            flat.min = pmin;
            flat.max = pmax;
        } else {
            flat.min.x = std::min(flat.min.x, pmin.x);
            flat.min.y = std::min(flat.min.y, pmin.y);
            flat.max.x = std::max(flat.max.x, pmax.x);
            flat.max.y = std::max(flat.max.y, pmax.y);
        }
    }
    return out;
}
