/*
 * Keeps a contour as owned primitives and derives everything needed for drawing from them. Flatten
 * walks the primitives under a transform into one list of x, y pairs with bounds, and the offsets
 * are kept beside that list. Adding, deleting or moving primitives discards the points, so Flatten
 * has to run again before they are used. GetPointList and Contains both prefer the fill offset,
 * then the outline offset, then the plain points. Offset lists hold either float pairs or owned
 * polygons, and a flag beside each list tells which.
 */
#include "core/graphics/shapes/CGraphPolygon.h"

#include "core/graphics/shapes/CGraphArc.h"
#include "core/graphics/shapes/CGraphPrimitive.h"
#include "core/graphics/shapes/CGraphSpline.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "core/graphics/shapes/PointList.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"

#include <algorithm>

namespace {

// Point lists are made for at most this many entries up front; they grow beyond.
constexpr std::int64_t kMaxInitialEntries = 1 << 20;

}  // namespace

CGraphPolygon::CGraphPolygon() = default;

// The result has points but no primitives. Flatten would discard those points and have nothing to
// rebuild them from, so the bounds are computed here.
CGraphPolygon::CGraphPolygon(const CGraphPolygon& templ, STLpIntVector* points)
    : m_bClosed(templ.m_bClosed),
      m_bDrawn(templ.m_bDrawn),
      m_bStroke(templ.m_bStroke),
      m_bWhite(templ.m_bWhite),
      m_iPen(templ.m_iPen)
{
    if (points) {
        Flattened& flat = Flat();
        flat.points.reset(points);
        qx::PointListBounds(*points, flat.min, flat.max);
    }
}

CGraphPolygon::CGraphPolygon(const CGraphPolygon& source)
    : m_bClosed(source.m_bClosed),
      m_bDrawn(source.m_bDrawn),
      m_bStroke(source.m_bStroke),
      m_bWhite(source.m_bWhite),
      m_iPen(source.m_iPen)
{
    for (int i = 0; i < source.GetPrimitiveCount(); ++i)
        AddPrimitive(source.GetPrimitive(i)->Clone().release(), 4);
    // AddPrimitive cleared the flag set in the initializer list, so it is set again after the last
    // clone.
    m_bClosed = source.m_bClosed;
}

CGraphPolygon::~CGraphPolygon()
{
    DeletePrimitives();
    // Offsets and point objects are normally freed after each drawing; a polygon
    // dropped before that must not leak them.
    FreeOffsets();
    FreePointList();
}

void CGraphPolygon::Assign(const CGraphPolygon& source)
{
    // Without this check DeletePrimitives would destroy the very primitives that are about to be
    // cloned.
    if (this == &source)
        return;
    m_bWhite = source.m_bWhite;
    m_bStroke = source.m_bStroke;
    m_bDrawn = source.m_bDrawn;
    m_iPen = source.m_iPen;
    DeletePrimitives();
    const int n = source.GetPrimitiveCount();
    for (int i = 0; i < n; ++i)
        AddPrimitive(source.GetPrimitive(i)->Clone().release(), n);
    FreePoints();
    // This has to follow the loop, because each AddPrimitive clears the flag.
    m_bClosed = source.m_bClosed;
}

// Points, offsets and transform are not written, so a polygon read back must be flattened before
// it can be drawn.
COStream& CGraphPolygon::Write(COStream& out) const
{
    out.WriteChar(m_bWhite ? 1 : 0);
    out.WriteChar(m_bStroke ? 1 : 0);
    out.WriteChar(m_bClosed ? 1 : 0);
    out.WriteChar(m_bDrawn ? 1 : 0);
    out.WriteInt(m_iPen).WriteChar(':');
    const int n = GetPrimitiveCount();
    out.WriteInt(n).WriteChar(':');
    for (int i = 0; i < n; ++i) {
        const CGraphPrimitive* p = GetPrimitive(i);
        out.WriteChar(p->Kind());
        p->Write(out);
    }
    return out;
}

// Primitives read are appended to those already held. A bad header changes nothing, while a
// failure further on keeps the primitives read so far.
CIStream& CGraphPolygon::Read(CIStream& in)
{
    char flags[4];
    std::int32_t pen = 0, count = 0;
    if (!in.ReadBytes(flags, 4) || !in.ReadInt(pen) || !in.Expect(':') || !in.ReadInt(count) ||
        !in.Expect(':') || count < 0) {
        in.setstate(qx::StreamState::badbit);
        return in;
    }
    m_bWhite = flags[0] != 0;
    m_bStroke = flags[1] != 0;
    m_iPen = pen;
    m_bDrawn = flags[3] != 0;
    // The count only bounds the loop: the list grows with what the input really holds.
    for (std::int32_t i = 0; i < count && !in.bad(); ++i) {
        const int kind = in.ReadChar();
        std::unique_ptr<CGraphPrimitive> p;
        switch (kind) {
        case 'D': p = std::make_unique<CGraphDot>(); break;
        case 'V': p = std::make_unique<CGraphVector>(); break;
        case 'S': p = std::make_unique<CGraphSpline>(); break;
        case 'A': p = std::make_unique<CGraphArc>(); break;
        default: break;
        }
        if (!p) {
            // Records carry no length, so an unknown kind cannot be skipped and reading has to
            // stop.
            in.setstate(qx::StreamState::badbit);
            break;
        }
        if (!p->Read(in)) {
            // A short record sets only fail. Raising it to bad lets callers that test bad(), such
            // as CGraphShape::Read, see the failure.
            in.setstate(qx::StreamState::badbit);
            break;
        }
        // The capacity hint is capped so that a huge count in the input cannot reserve memory: a
        // count of 5 asks for 5, a count of 1000000 for 16.
        AddPrimitive(p.release(), static_cast<int>(std::min<std::int32_t>(count, 16)));
    }
    // Adding primitives clears the flag.
    m_bClosed = flags[2] != 0;
    return in;
}

bool CGraphPolygon::AddPrimitive(CGraphPrimitive* primitive, int capacity)
{
    std::unique_ptr<CGraphPrimitive> owned(primitive);  // dropped when the list cannot be made or grown
    m_Primitives.Make(std::max(capacity, 1));
    if (!m_Primitives.Add(primitive))
        return false;
    owned.release();
    // A new last primitive may end elsewhere, so the contour counts as open again. Code that knows
    // better sets the flag after its last call.
    m_bClosed = false;
    FreePoints();
    return true;
}

void CGraphPolygon::DeletePrimitives()
{
    m_Primitives.DeleteAll<CGraphPrimitive>();
    m_Primitives.Release();
    FreePoints();
}

CGraphPrimitive* CGraphPolygon::GetPrimitive(int i) const
{
    if (i < 0 || i >= m_Primitives.Count())
        return nullptr;
    return m_Primitives.GetPtrAt<CGraphPrimitive>(i);
}

void CGraphPolygon::UpdateClosed()
{
    const int n = GetPrimitiveCount();
    // An empty contour keeps whatever flag it had.
    if (n == 0)
        return;
    CPointF start, end;
    GetPrimitive(0)->GetStart(start);
    // A primitive that reports no end, such as a dot, counts as ending at the origin. A contour
    // from (5,5) whose last piece is a dot therefore comes out open.
    if (!GetPrimitive(n - 1)->GetEnd(end))
        end.Set(0.0f, 0.0f);
    // The comparison is exact and uses the untransformed coordinates, so ends that differ by
    // rounding leave the contour open.
    m_bClosed = start == end;
}

void CGraphPolygon::Translate(std::int32_t dx, std::int32_t dy)
{
    // Points and offsets were computed from the old coordinates and would no longer match the
    // primitives.
    FreePoints();
    FreeOffsets();
    for (int i = 0; i < GetPrimitiveCount(); ++i)
        GetPrimitive(i)->Translate(dx, dy);
}

CGraphPolygon::Flattened& CGraphPolygon::Flat()
{
    if (!m_pFlat)
        m_pFlat = std::make_unique<Flattened>();
    return *m_pFlat;
}

const CTransMatrix& CGraphPolygon::GetTransform() const
{
    static const CTransMatrix identity;
    return m_pFlat ? m_pFlat->transform : identity;
}

// Returns false only when no primitive list was ever made. A list that is made but empty succeeds
// with an empty point list.
bool CGraphPolygon::Flatten(const CTransMatrix& m, float step)
{
    FreePoints();
    FreeOffsets();
    if (!m_Primitives.IsMade())
        return false;
    Flattened& flat = Flat();
    flat.transform = m;
    // The 64-bit sum keeps many large 32-bit counts from overflowing. Each point takes two
    // entries, so a total of 3 asks for 2 * 3 + 10 = 16, and the cap limits only the initial size.
    std::int64_t c = 0;
    const int n = m_Primitives.Count();
    for (int i = 0; i < n; ++i)
        c += GetPrimitive(i)->SegmentCount(m, step);
    flat.points = std::make_unique<STLpIntVector>(
        static_cast<int>(std::min<std::int64_t>(2 * c + 10, kMaxInitialEntries)));
    if (n == 0)
        return true;

    STLpIntVector& points = *flat.points;
    CPointF prev;
    // This first walk step only seeds prev and the bounds. The loop restarts the same primitive,
    // and its first point equals prev, so it is not stored twice.
    GetPrimitive(0)->First(prev, m, step);
    qx::AddPoint(points, prev.x, prev.y);
    CPointF min = prev, max = prev;
    for (int i = 0; i < n; ++i) {
        CGraphPrimitive* prim = GetPrimitive(i);
        CPointF p;
        for (bool more = prim->First(p, m, step); more; more = prim->Next(p, m)) {
            min.x = std::min(min.x, p.x);
            min.y = std::min(min.y, p.y);
            max.x = std::max(max.x, p.x);
            max.y = std::max(max.y, p.y);
            // Where one primitive ends at the point the next begins, the shared point is stored
            // once. Pieces (0,0)-(10,0) and (10,0)-(10,5) give three points, not four.
            if (!(p == prev))
                qx::AddPoint(points, p.x, p.y);
            prev = p;
        }
    }
    flat.min = min;
    flat.max = max;
    if (m_bClosed) {
        const CPointF first = qx::PointAt(points, 0);
        // Added without comparing, so a contour that already returned to its start ends with that
        // point twice. Code that needs distinct neighbours must filter, as OutlineContour does.
        qx::AddPoint(points, first.x, first.y);
    }
    return true;
}

// Bounds and transform stay behind, but GetBounds reports no bounds while the points are gone.
void CGraphPolygon::FreePoints()
{
    if (m_pFlat)
        m_pFlat->points.reset();
}

void CGraphPolygon::DeleteOffset(std::unique_ptr<STLpIntVector>& list, bool& polygons)
{
    // The entries are owned pointers only when the flag is set. In a pair list they are floats,
    // and deleting those as polygons would corrupt memory.
    if (list && polygons)
        list->DeleteAll<CGraphPolygon>();
    list.reset();
    polygons = false;
}

void CGraphPolygon::FreeOffsets()
{
    if (!m_pFlat)
        return;
    DeleteOffset(m_pFlat->outline, m_pFlat->outlinePolygons);
    DeleteOffset(m_pFlat->fill, m_pFlat->fillPolygons);
}

bool CGraphPolygon::GetBounds(CPointF& min, CPointF& max) const
{
    if (!m_pFlat || !m_pFlat->points)
        return false;
    min = m_pFlat->min;
    max = m_pFlat->max;
    return true;
}

// Open or unflattened contours count as positive; only a closed one with negative Orientation does
// not.
bool CGraphPolygon::IsPositive() const
{
    const STLpIntVector* points = GetPoints();
    return !(m_bClosed && points && Orientation(points) < 0);
}

// Call only while no point objects are held, as GetPointList does. The new list takes the place of
// the old one, and FreePointList is what deletes the points.
STLpIntVector* CGraphPolygon::MakePointObjects(const STLpIntVector& pairs)
{
    std::unique_ptr<STLpIntVector>& objects = Flat().pointObjects;
    objects = std::make_unique<STLpIntVector>(4);
    for (int i = 0; i < qx::PointCount(pairs); ++i) {
        auto* p = new CPointF(qx::PointAt(pairs, i));
        if (!objects->Add(p))
            delete p;
    }
    return objects.get();
}

STLpIntVector* CGraphPolygon::GetPointList(bool asObjects)
{
    if (!m_pFlat)
        return nullptr;  // never flattened: no list of any kind
    Flattened& flat = *m_pFlat;
    // Once point objects exist they are returned even to a caller asking for float pairs.
    // FreePointList must run before pairs can be had again.
    if (flat.pointObjects)
        return flat.pointObjects.get();
    if (flat.fill) {
        // A list of polygons is handed out as it is, even when objects are asked for, since its
        // entries are not coordinates. The caller has to check the flag.
        if (asObjects && !flat.fillPolygons)
            return MakePointObjects(*flat.fill);
        return flat.fill.get();
    }
    STLpIntVector* list = flat.outline ? flat.outline.get() : flat.points.get();
    if (asObjects && list && !(flat.outline && flat.outlinePolygons))
        return MakePointObjects(*list);
    return list;
}

// Either this polygon's own point objects are freed, or those of the polygons in its fill offset.
// The fill offset itself stays.
void CGraphPolygon::FreePointList()
{
    if (!m_pFlat)
        return;
    Flattened& flat = *m_pFlat;
    if (flat.pointObjects) {
        flat.pointObjects->DeleteAll<CPointF>();
        flat.pointObjects.reset();
        return;
    }
    if (flat.fill && flat.fillPolygons)
        for (int i = 0; i < flat.fill->Count(); ++i)
            flat.fill->GetPtrAt<CGraphPolygon>(i)->FreePointList();
}

const STLpIntVector* CGraphPolygon::ContainsList() const
{
    const STLpIntVector* outline = GetOutlineOffset();
    // An outline split into polygons has no pair list to test, so the plain points stand in for
    // it.
    return outline && !OutlineIsPolygons() ? outline : GetPoints();
}

// Returns 0 for an open or unflattened polygon as well as for a miss. Otherwise the result is that
// of PointInPointList, whose sign and size IsPointVisible adds up.
int CGraphPolygon::Contains(const CPointF& p) const
{
    if (!m_bClosed || !m_pFlat)
        return 0;
    const Flattened& flat = *m_pFlat;
    const STLpIntVector* list = nullptr;
    bool polygons = false;
    if (flat.fill) {
        list = flat.fill.get();
        polygons = flat.fillPolygons;
    } else if (flat.outline) {
        list = flat.outline.get();
        polygons = flat.outlinePolygons;
    } else {
        list = flat.points.get();
    }
    if (!list)
        return 0;
    auto inside = [&p](const CPointF& min, const CPointF& max) {
        // The edges count as inside, so the box never rejects a point lying right on the bounds.
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    };
    if (!polygons)
        return inside(flat.min, flat.max) ? PointInPointList(list, p) : 0;
    for (int i = 0; i < list->Count(); ++i) {
        const CGraphPolygon* poly = list->GetPtrAt<CGraphPolygon>(i);
        CPointF min, max;
        if (!poly->GetBounds(min, max))
            min = max = CPointF();
        if (!inside(min, max))
            continue;
        const int r = PointInPointList(poly->ContainsList(), p);
        // The first loop containing p decides; results of several loops are not added together.
        if (r != 0)
            return r;
    }
    return 0;
}
