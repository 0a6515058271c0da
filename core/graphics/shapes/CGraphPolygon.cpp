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

CGraphPolygon::CGraphPolygon(const CGraphPolygon& templ, STLpIntVector* points)
    : m_bClosed(templ.m_bClosed),
      m_bDrawn(templ.m_bDrawn),
      m_bStroke(templ.m_bStroke),
      m_bWhite(templ.m_bWhite),
      m_iPen(templ.m_iPen),
      m_pPoints(points)
{
    if (m_pPoints)
        qx::PointListBounds(*m_pPoints, m_min, m_max);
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
    m_bClosed = source.m_bClosed;
}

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
            in.setstate(qx::StreamState::badbit);
            break;
        }
        if (!p->Read(in)) {
            in.setstate(qx::StreamState::badbit);
            break;
        }
        AddPrimitive(p.release(), static_cast<int>(std::min<std::int32_t>(count, 16)));
    }
    // Adding primitives clears the flag.
    m_bClosed = flags[2] != 0;
    return in;
}

bool CGraphPolygon::AddPrimitive(CGraphPrimitive* primitive, int capacity)
{
    std::unique_ptr<CGraphPrimitive> owned(primitive);  // dropped when the list cannot be made or grown
    if (!m_bPrimitivesMade) {
        m_bPrimitivesMade = true;
        m_Primitives.Reserve(std::max(capacity, 1));
    }
    if (!m_Primitives.Add(primitive))
        return false;
    owned.release();
    m_bClosed = false;
    FreePoints();
    return true;
}

void CGraphPolygon::DeletePrimitives()
{
    m_Primitives.DeleteAll<CGraphPrimitive>();
    m_Primitives.Release();
    m_bPrimitivesMade = false;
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
    if (n == 0)
        return;
    CPointF start, end;
    GetPrimitive(0)->GetStart(start);
    if (!GetPrimitive(n - 1)->GetEnd(end))
        end.Set(0.0f, 0.0f);
    m_bClosed = start == end;
}

void CGraphPolygon::Translate(std::int32_t dx, std::int32_t dy)
{
    FreePoints();
    FreeOffsets();
    for (int i = 0; i < GetPrimitiveCount(); ++i)
        GetPrimitive(i)->Translate(dx, dy);
}

bool CGraphPolygon::Flatten(const CTransMatrix& m, float step)
{
    FreePoints();
    FreeOffsets();
    if (!m_bPrimitivesMade)
        return false;
    m_transform = m;
    std::int64_t c = 0;
    const int n = m_Primitives.Count();
    for (int i = 0; i < n; ++i)
        c += GetPrimitive(i)->SegmentCount(m, step);
    m_pPoints = std::make_unique<STLpIntVector>(
        static_cast<int>(std::min<std::int64_t>(2 * c + 10, kMaxInitialEntries)));
    if (n == 0)
        return true;

    CPointF prev;
    GetPrimitive(0)->First(prev, m, step);
    qx::AddPoint(*m_pPoints, prev.x, prev.y);
    m_min = m_max = prev;
    for (int i = 0; i < n; ++i) {
        CGraphPrimitive* prim = GetPrimitive(i);
        CPointF p;
        for (bool more = prim->First(p, m, step); more; more = prim->Next(p, m)) {
            m_min.x = std::min(m_min.x, p.x);
            m_min.y = std::min(m_min.y, p.y);
            m_max.x = std::max(m_max.x, p.x);
            m_max.y = std::max(m_max.y, p.y);
            if (!(p == prev))
                qx::AddPoint(*m_pPoints, p.x, p.y);
            prev = p;
        }
    }
    if (m_bClosed) {
        const CPointF first = qx::PointAt(*m_pPoints, 0);
        qx::AddPoint(*m_pPoints, first.x, first.y);
    }
    return true;
}

void CGraphPolygon::FreePoints() { m_pPoints.reset(); }

void CGraphPolygon::DeleteOffset(std::unique_ptr<STLpIntVector>& list, bool& polygons)
{
    if (list && polygons)
        list->DeleteAll<CGraphPolygon>();
    list.reset();
    polygons = false;
}

void CGraphPolygon::FreeOffsets()
{
    DeleteOffset(m_pOutline, m_bOutlinePolygons);
    DeleteOffset(m_pFill, m_bFillPolygons);
}

bool CGraphPolygon::GetBounds(CPointF& min, CPointF& max) const
{
    if (!m_pPoints)
        return false;
    min = m_min;
    max = m_max;
    return true;
}

bool CGraphPolygon::IsPositive() const
{
    return !(m_bClosed && m_pPoints && Orientation(m_pPoints.get()) < 0);
}

STLpIntVector* CGraphPolygon::MakePointObjects(const STLpIntVector& pairs)
{
    m_pPointObjects = std::make_unique<STLpIntVector>(4);
    for (int i = 0; i < qx::PointCount(pairs); ++i) {
        auto* p = new CPointF(qx::PointAt(pairs, i));
        if (!m_pPointObjects->Add(p))
            delete p;
    }
    return m_pPointObjects.get();
}

STLpIntVector* CGraphPolygon::GetPointList(bool asObjects)
{
    if (m_pPointObjects)
        return m_pPointObjects.get();
    if (m_pFill) {
        if (asObjects && !m_bFillPolygons)
            return MakePointObjects(*m_pFill);
        return m_pFill.get();
    }
    STLpIntVector* list = m_pOutline ? m_pOutline.get() : m_pPoints.get();
    if (asObjects && list && !(m_pOutline && m_bOutlinePolygons))
        return MakePointObjects(*list);
    return list;
}

void CGraphPolygon::FreePointList()
{
    if (m_pPointObjects) {
        m_pPointObjects->DeleteAll<CPointF>();
        m_pPointObjects.reset();
        return;
    }
    if (m_pFill && m_bFillPolygons)
        for (int i = 0; i < m_pFill->Count(); ++i)
            m_pFill->GetPtrAt<CGraphPolygon>(i)->FreePointList();
}

int CGraphPolygon::Contains(const CPointF& p) const
{
    if (!m_bClosed)
        return 0;
    const STLpIntVector* list = nullptr;
    bool polygons = false;
    if (m_pFill) {
        list = m_pFill.get();
        polygons = m_bFillPolygons;
    } else if (m_pOutline) {
        list = m_pOutline.get();
        polygons = m_bOutlinePolygons;
    } else {
        list = m_pPoints.get();
    }
    if (!list)
        return 0;
    auto inside = [&p](const CPointF& min, const CPointF& max) {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    };
    if (!polygons)
        return inside(m_min, m_max) ? PointInPointList(list, p) : 0;
    for (int i = 0; i < list->Count(); ++i) {
        const CGraphPolygon* poly = list->GetPtrAt<CGraphPolygon>(i);
        CPointF min, max;
        if (!poly->GetBounds(min, max))
            min = max = CPointF();
        if (!inside(min, max))
            continue;
        const STLpIntVector* pts = poly->m_pOutline && !poly->m_bOutlinePolygons
                                       ? poly->m_pOutline.get()
                                       : poly->m_pPoints.get();
        const int r = PointInPointList(pts, p);
        if (r != 0)
            return r;
    }
    return 0;
}
