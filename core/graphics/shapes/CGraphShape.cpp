/*
 * Groups polygons into one shape, owns them, and flattens, measures and stores them together.
 * Flatten also works out the area and fill flags and gives all offsets a common orientation.
 * Reading builds each polygon completely before the shape takes it over.
 */
#include "core/graphics/shapes/CGraphShape.h"

#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"

#include <algorithm>

CGraphShape::CGraphShape()
{
    SetArea(true);
    SetFill(true);
}

CGraphShape::~CGraphShape() { DeletePolygons(); }

bool CGraphShape::AddPolygon(CGraphPolygon* polygon, int capacity)
{
    std::unique_ptr<CGraphPolygon> owned(polygon);  // dropped when the list cannot be made or grown
    m_Polygons.Make(std::max(capacity, 1));
    if (!m_Polygons.Add(polygon))
        return false;
    owned.release();
    // Both flags are only assumed here; the next Flatten clears them and derives them from the
    // polygons.
    SetArea(true);
    SetFill(true);
    return true;
}

void CGraphShape::DeletePolygons()
{
    m_Polygons.DeleteAll<CGraphPolygon>();
    m_Polygons.Release();
}

CGraphPolygon* CGraphShape::GetPolygon(int i) const
{
    if (i < 0 || i >= m_Polygons.Count())
        return nullptr;
    return m_Polygons.GetPtrAt<CGraphPolygon>(i);
}

// Works in two passes, because the orientation passed to the offsets is known only after every
// polygon has been flattened. On false, polygons before the failing one stay flattened.
bool CGraphShape::Flatten(const CTransMatrix& m, float step, float outline, float fill)
{
    SetArea(false);
    SetFill(false);
    const int n = GetPolygonCount();
    if (n == 0)
        return true;
    bool positive = true;
    float widest = 0.0f;
    for (int i = 0; i < n; ++i) {
        CGraphPolygon* p = GetPolygon(i);
        p->SetIndex(i);
        if (!p->Flatten(m, step))
            return false;
        // Any closed polygon that is not a stroke turns fill on, but area needs one that is not
        // white. A shape with only white contours is thus filled without having area.
        if (p->m_bClosed && !p->m_bStroke) {
            SetFill(true);
            if (!p->m_bWhite)
                SetArea(true);
        }
        CPointF min, max;
        // The widest contour sets the orientation for all: with widths 100 and 40 the first
        // decides for both. On a tie the earlier one wins, and if none has any width it stays
        // positive.
        if (p->GetBounds(min, max) && max.x - min.x > widest) {
            widest = max.x - min.x;
            positive = p->IsPositive();
        }
    }
    if (outline == 0.0f && fill == 0.0f)
        return true;
    for (int i = 0; i < n; ++i) {
        CGraphPolygon* p = GetPolygon(i);
        if (outline != 0.0f)
            p->MakeOutlineOffset(outline, positive);
        // The fill distance includes the outline's: outline 2 and fill 3 pass 5.
        if (fill != 0.0f)
            p->MakeFillOffset(outline + fill, positive);
    }
    return true;
}

void CGraphShape::FreeFlattened()
{
    for (int i = 0; i < GetPolygonCount(); ++i) {
        GetPolygon(i)->FreePoints();
        GetPolygon(i)->FreeOffsets();
    }
}

// Fails as soon as one polygon has no points, and min and max may then cover only part of the
// shape. An empty shape succeeds with a zero box.
bool CGraphShape::GetBounds(CPointF& min, CPointF& max) const
{
    min.Set(0.0f, 0.0f);
    max.Set(0.0f, 0.0f);
    for (int i = 0; i < GetPolygonCount(); ++i) {
        CPointF pmin, pmax;
        if (!GetPolygon(i)->GetBounds(pmin, pmax))
            return false;
        // The first polygon replaces the zero box; merging with it would pull the origin into
        // every result.
        if (i == 0) {
            min = pmin;
            max = pmax;
            continue;
        }
        min.x = std::min(min.x, pmin.x);
        min.y = std::min(min.y, pmin.y);
        max.x = std::max(max.x, pmax.x);
        max.y = std::max(max.y, pmax.y);
    }
    return true;
}

COStream& CGraphShape::Write(COStream& out) const
{
    out.WriteInt(m_iIndex).WriteChar(':');
    out.WriteInt(m_iPen).WriteChar(':');
    const int n = GetPolygonCount();
    out.WriteInt(n).WriteChar(':');
    for (int i = 0; i < n; ++i)
        GetPolygon(i)->Write(out);
    return out;
}

CIStream& CGraphShape::Read(CIStream& in)
{
    std::int32_t index = 0, pen = 0, count = 0;
    if (!in.ReadInt(index) || !in.Expect(':') || !in.ReadInt(pen) || !in.Expect(':') ||
        !in.ReadInt(count) || !in.Expect(':') || count < 0) {
        in.setstate(qx::StreamState::badbit);
        return in;
    }
    m_iIndex = index;
    m_iPen = pen;
    // The count only bounds the loop; the end of the input ends it too.
    for (std::int32_t i = 0; i < count && !in.bad(); ++i) {
        // Ends the loop when the input runs out before the promised count, so a false count costs
        // no more than the data present.
        if (in.AtEnd()) {
            in.setstate(qx::StreamState::badbit);
            break;
        }
        auto p = std::make_unique<CGraphPolygon>();
        p->Read(in);
        // The half-read polygon is deleted with p, while those added earlier stay in the shape.
        if (in.bad())
            break;
        AddPolygon(p.release(), static_cast<int>(std::min<std::int32_t>(count, 16)));
    }
    return in;
}
