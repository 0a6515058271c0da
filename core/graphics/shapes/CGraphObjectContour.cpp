// Contour-following hatch order: scan-line crossings are inserted into the
// contours, and hatch segments are chained along the contours between them.
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/PointList.h"
#include "core/graphics/shapes/internal/HatchLists.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Record = CGraphObject::ContourRecord;

// A point inserted at a crossing is one that a record refers to.
std::vector<char> InsertedFlags(CGraphPolygon& polygon, int contourIndex, int count)
{
    // One flag per point of the contour, taken from the polygon's scratch list. That list mixes
    // the records of all contours of the polygon, hence the filter on the contour index; the range
    // test keeps a record outside the list from writing past the flags.
    std::vector<char> flags(static_cast<size_t>(count), 0);
    STLpIntVector& scratch = polygon.GetScratchList();
    for (int r = 0; r < scratch.Count(); ++r) {
        const Record* record = scratch.GetPtrAt<Record>(r);
        if (record->contour == contourIndex && record->index >= 0 && record->index < count)
            flags[static_cast<size_t>(record->index)] = 1;
    }
    return flags;
}

}  // namespace

// Takes a copy of p into the contour at `position`, from 0 up to the count (append), and moves the
// polygon's records along. When the position is out of range or the insert fails, the contour
// stays unchanged; the caller notices this only by comparing counts.
void CGraphObject::InsertContourPoint(STLpIntVector& contour, const CPointF& p, int position,
                                      CGraphPolygon* polygon, int contourIndex)
{
    if (position < 0 || position > contour.Count())
        return;
    auto* point = new CPointF(p);
    const intptr_t item = reinterpret_cast<intptr_t>(point);
    if (!qx::InsertItems(contour, position, &item, 1)) {
        delete point;
        return;
    }
    // The polygon's scratch list holds every record on it.
    STLpIntVector& scratch = polygon->GetScratchList();
    // Records hold plain indices, so each one at or behind the insertion must move up by one to
    // keep naming its own point. With records at 2 and 5, an insert at 5 leaves 2 alone and turns
    // 5 into 6.
    for (int r = 0; r < scratch.Count(); ++r) {
        Record* record = scratch.GetPtrAt<Record>(r);
        if (record->contour == contourIndex && record->index >= position)
            ++record->index;
    }
}

// Walks the edges of one contour and, at each crossing with the scan segment, inserts a point,
// makes a record for it and adds a stop to `out`. The contour grows during the walk, so `inserted`
// must get an entry at the same position with each insertion to stay parallel to it.
void CGraphObject::CollectContourCrossings(STLpIntVector& contour, CGraphPolygon* polygon, int contourIndex,
                                           const CGraphVector& scan, STLpIntVector& out)
{
    std::vector<char> inserted = InsertedFlags(*polygon, contourIndex, contour.Count());
    for (int e = 0; e + 1 < contour.Count(); ++e) {
        // An edge whose two ends are both crossings is not split again. With only one such end it
        // is still tested, so later scan lines can add more points to the same original edge.
        if (inserted[static_cast<size_t>(e)] && inserted[static_cast<size_t>(e) + 1])
            continue;
        const CGraphVector edge(*contour.GetPtrAt<CPointF>(e), *contour.GetPtrAt<CPointF>(e + 1));
        CPointF p;
        if (!scan.Intersect(edge, p))
            continue;
        const int position = e + 1;
        const int before = contour.Count();
        InsertContourPoint(contour, p, position, polygon, contourIndex);
        if (contour.Count() == before)
            continue;
        // The record is made after the insert and joins the scratch list later still. Were it
        // there before, InsertContourPoint would move its index on to position + 1.
        auto record = std::make_unique<Record>(Record{polygon, contourIndex, position});
        // The object's list is the owner, the scratch list and `out` only borrow the record. Until
        // this Add succeeds the unique_ptr holds it.
        if (!Out().m_ContourRecords.Add(record.get())) {
            // Without its record the point is an ordinary corner of the contour.
            inserted.insert(inserted.begin() + position, 0);
            ++e;
            continue;
        }
        Record* kept = record.release();
        if (!polygon->GetScratchList().Add(kept) || !qx::AddStop(out, p, kept, true)) {
            // A record that is not on its polygon would never be moved on.
            Out().m_ContourRecords.RemoveLast();
            STLpIntVector& scratch = polygon->GetScratchList();
            // Either of the two adds may have failed, so the scratch list is shortened only if its
            // last entry really is this record. It must be gone from both lists before the delete.
            if (scratch.Count() > 0 && scratch.GetPtrAt<Record>(scratch.Count() - 1) == kept)
                scratch.RemoveLast();
            delete kept;
            inserted.insert(inserted.begin() + position, 0);
            ++e;
            continue;
        }
        // With e = 2 the new point lands at 3 and the old corner 3 becomes 4. This step and the
        // loop's own increment make 4-5 the next edge tested.
        inserted.insert(inserted.begin() + position, 1);
        // The new point lies on the scan line: the next edge from it is not tested.
        ++e;
    }
}

// Tells whether the shorter way along the contour between two records is free of other records.
// Null records, which segments without a crossing record have, and records on different contours
// give false.
bool CGraphObject::CanFollowContour(const ContourRecord* a, const ContourRecord* b)
{
    if (!a || !b || a->polygon != b->polygon || a->contour != b->contour)
        return false;
    const STLpIntVector* contour = qx::RecordContour(*a);
    if (!contour)
        return false;
    const int m = contour->Count();
    const int lo = std::min(a->index, b->index), hi = std::max(a->index, b->index);
    const int delta = hi - lo;
    // The shorter way wins, and a tie goes round the list's end. With 10 points and records at 1
    // and 8, delta is 7 against 3, so the way is 8, 9, 0, 1 and the span, both ends counted, is 4.
    const bool direct = delta < m - delta;
    const int span = (direct ? delta : m - delta) + 1;
    // A single point in between is accepted without asking whether it belongs to another record.
    if (span == 3)
        return true;
    STLpIntVector& scratch = a->polygon->GetScratchList();
    for (int r = 0; r < scratch.Count(); ++r) {
        const Record* other = scratch.GetPtrAt<Record>(r);
        if (other == a || other == b || other->contour != a->contour)
            continue;
        const bool between = direct ? (other->index > lo && other->index < hi)
                                    : (other->index > hi || other->index < lo);
        if (between)
            return false;
    }
    return true;
}

// Outlines the shorter way from a to b, choosing the direction as CanFollowContour does, and sets
// currentEnd to where the output ended. It does not check for records in between; on an early
// return currentEnd keeps its value.
void CGraphObject::FollowContour(const ContourRecord* a, const ContourRecord* b, CPointF& currentEnd)
{
    if (!a || !b || a->polygon != b->polygon || a->contour != b->contour)
        return;
    const STLpIntVector* contour = qx::RecordContour(*a);
    if (!contour)
        return;
    const int m = contour->Count();
    // The walk below stops only on reaching b's index, so an index outside the list would keep it
    // running forever.
    if (a->index < 0 || a->index >= m || b->index < 0 || b->index >= m)
        return;
    const int delta = std::abs(b->index - a->index);
    const bool direct = delta < m - delta;
    // Direct: towards b; round the end: away from b, wrapping at the list's ends.
    const int step = (b->index > a->index) == direct ? 1 : -1;
    // Two floats per point, with room for one point more than the way has.
    STLpIntVector points(2 * (std::min(delta, m - delta) + 2));
    bool moves = false;
    const CPointF& first = *contour->GetPtrAt<CPointF>(a->index);
    // Adding m before the remainder keeps a backward step from going negative: from 0 with m = 10
    // it gives 9.
    for (int i = a->index;; i = (i + step + m) % m) {
        const CPointF& p = *contour->GetPtrAt<CPointF>(i);
        moves = moves || !(p == first);
        qx::AddPoint(points, p.x, p.y);
        if (i == b->index)
            break;
    }
    if (!moves)
        return;  // both records sit on one spot
    OutlineContour(-1, &points, -1, false, 0.0f, 0.0f);
    currentEnd = Out().m_LastSegment.end;
}

namespace {

// The groups of a contour-following pass: one per scan line, triples of
// segment, start record and end record.
class Chain {
public:
    // Starts at the last group and walks down. m_left counts the segments still to be drawn over
    // all groups and ends the run.
    Chain(CGraphObject& object, STLpIntVector& groups, CPointF& end)
        : m_object(object), m_groups(groups), m_end(end), m_high(groups.Count() - 1)
    {
        for (int g = 0; g < groups.Count(); ++g)
            m_left += Group(g).Count() / 3;
    }

    void Run();

private:
    STLpIntVector& Group(int h) const { return *m_groups.GetPtrAt<STLpIntVector>(h); }
    bool Empty(int h) const { return Group(h).Count() == 0; }
    CGraphVector* Segment(int h, int t) const { return Group(h).GetPtrAt<CGraphVector>(3 * t); }
    Record* StartRecord(int h, int t) const { return Group(h).GetPtrAt<Record>(3 * t + 1); }
    Record* EndRecord(int h, int t) const { return Group(h).GetPtrAt<Record>(3 * t + 2); }
    bool InRange(int h) const { return h >= m_low && h <= m_high; }

    // The edge behind the walk moves on past an emptied line.
    void PassEmpty(int h)
    {
        // Only the edge of the window behind the walk moves, so groups outside m_low..m_high are
        // always empty. An emptied line in the middle stays inside and is skipped by the Empty
        // tests.
        if (m_direction > 0 && h == m_low)
            ++m_low;
        else if (m_direction < 0 && h == m_high)
            --m_high;
    }
    void Take(int h, int t, bool atEnd, bool followContour);
    int ConnectedRestart();
    int FallbackRestart(int from);
    bool TryFollow(int h);
    void EmitLeftovers();

    CGraphObject& m_object;
    STLpIntVector& m_groups;
    CPointF& m_end;
    int m_low = 0;
    int m_high;
    int m_direction = -1;
    int m_left = 0;
    Record* m_current = nullptr;  // exit record of the last segment
    Record* m_entry = nullptr;    // entry record of the last segment
};

// Draws segment t of line h and removes its triple. With atEnd it is entered at its end record and
// drawn reversed: (0,0)-(5,0) goes out as (5,0)-(0,0), and the start record becomes the exit from
// which the next contour way begins.
void Chain::Take(int h, int t, bool atEnd, bool followContour)
{
    // The group gives up ownership here. Segment and records must be read before RemoveItems,
    // which shifts later triples into this place.
    std::unique_ptr<CGraphVector> segment(Segment(h, t));
    Record* entry = atEnd ? EndRecord(h, t) : StartRecord(h, t);
    Record* exit = atEnd ? StartRecord(h, t) : EndRecord(h, t);
    qx::RemoveItems(Group(h), 3 * t, 3);
    --m_left;
    const CGraphVector drawn = atEnd ? CGraphVector(segment->X1(), segment->Y1(), segment->X0(), segment->Y0())
                                     : CGraphVector(segment->X0(), segment->Y0(), segment->X1(), segment->Y1());
    // The contour way from the last exit has to be output before the segment it leads to.
    if (followContour && m_current)
        m_object.FollowContour(m_current, entry, m_end);
    m_object.EmitSegment(drawn, m_end, 0.0f, 0.0f, 2);
    m_current = exit;
    m_entry = entry;
    if (Empty(h))
        PassEmpty(h);
}

// After a broken walk, looks from the edge behind the walk for a line whose first segment touches
// the polygon of the last entry record. The direction stays, and the jump there is not drawn along
// a contour. Returns the line taken, or -1.
int Chain::ConnectedRestart()
{
    const int begin = m_direction > 0 ? m_low : m_high;
    for (int h = begin; InRange(h); h += m_direction) {
        if (Empty(h))
            continue;
        const Record* start = StartRecord(h, 0);
        const Record* end = EndRecord(h, 0);
        if (m_entry && start && start->polygon == m_entry->polygon) {
            Take(h, 0, false, false);
            return h;
        }
        if (m_entry && end && end->polygon == m_entry->polygon) {
            Take(h, 0, true, false);
            return h;
        }
    }
    return -1;
}

int Chain::FallbackRestart(int from)
{
    // Turns the walk towards the farther end: with m_high = 9, from = 3 gives upwards and from = 6
    // downwards.
    const bool upwards = from < m_high - from;
    m_direction = upwards ? 1 : -1;
    int best = -1;
    int bestPosition = 0;
    for (int h = upwards ? m_low : m_high; InRange(h); h += m_direction) {
        if (Empty(h) || !StartRecord(h, 0))
            continue;
        const int position = StartRecord(h, 0)->polygon->GetIndex();
        // The lowest polygon index wins; on a tie the line met first stays.
        if (best < 0 || position < bestPosition) {
            best = h;
            bestPosition = position;
        }
    }
    if (best < 0)
        return -1;
    Take(best, 0, false, false);
    return best;
}

// Tries the segments of line h in order, each by its start record before its end record, and takes
// the first that the contour reaches from the last exit.
bool Chain::TryFollow(int h)
{
    for (int t = 0; t < Group(h).Count() / 3; ++t) {
        if (m_object.CanFollowContour(m_current, StartRecord(h, t))) {
            Take(h, t, false, true);
            return true;
        }
        if (m_object.CanFollowContour(m_current, EndRecord(h, t))) {
            Take(h, t, true, true);
            return true;
        }
    }
    return false;
}

void Chain::EmitLeftovers()
{
    // Segments no restart reaches (no record at their start) are still marked.
    for (int h = 0; h < m_groups.Count() && m_left > 0; ++h)
        while (!Empty(h))
            Take(h, 0, false, false);
}

void Chain::Run()
{
    int h = m_high;
    while (h >= m_low && Empty(h)) {
        PassEmpty(h);
        --h;
    }
    if (h < m_low)
        return;
    Take(h, 0, false, false);
    // Each round takes at least one segment by a restart or leaves the loop, so it ends.
    while (m_left > 0) {
        bool broken = false;
        for (h += m_direction; InRange(h); h += m_direction) {
            if (Empty(h)) {
                PassEmpty(h);
                continue;
            }
            if (!TryFollow(h)) {
                broken = true;
                break;
            }
        }
        if (m_left == 0)
            break;
        // Only a walk stopped by an unreachable line tries to stay on the same polygon. One that
        // ran out of the window goes straight to the fallback, which may turn the direction.
        int taken = broken ? ConnectedRestart() : -1;
        if (taken < 0)
            taken = FallbackRestart(h);
        if (taken < 0)
            break;
        h = taken;
    }
    EmitLeftovers();
}

}  // namespace

void CGraphObject::ChainAlongContours(STLpIntVector& groups, CPointF& currentEnd)
{
    Chain(*this, groups, currentEnd).Run();
}

void CGraphObject::EndContourPass(int shapeIndex)
{
    // A negative shapeIndex starts at the first shape; otherwise the shapes from that index to the
    // last are cleared.
    for (int k = std::max(shapeIndex, 0); k < GetShapeCount(); ++k) {
        CGraphShape* shape = GetShape(k);
        for (int j = 0; j < shape->GetPolygonCount(); ++j) {
            CGraphPolygon* polygon = shape->GetPolygon(j);
            const STLpIntVector* list = qx::HatchPairs(*polygon);
            // The inner polygons are reached through the outer list, so their point lists must go
            // before the outer one is freed.
            if (list && qx::PointListHoldsPolygons(*polygon))
                for (int c = 0; c < list->Count(); ++c)
                    list->GetPtrAt<CGraphPolygon>(c)->FreePointList();
            polygon->FreePointList();
            polygon->ClearScratch();
        }
    }
    // The records are deleted last, after the scratch lists that point to them are cleared.
    Out().m_ContourRecords.DeleteAll<ContourRecord>();
}
