/*
 * Wraps QRegion in the old interface's terms: region kinds, combine modes, and rectangles whose
 * right and bottom edges lie just outside the area. The factories and Combine produce the area,
 * and Kind classifies it from Qt's list of rectangles.
 */
#include "uikit/Region.h"

#include <QPolygon>

namespace qx::ui {

Region Region::FromRect(const Rect& r)
{
    if (r.IsEmpty())
        return Region();
    return Region(QRegion(r.left, r.top, r.Width(), r.Height()));
}

Region Region::FromEllipse(const Rect& r)
{
    if (r.IsEmpty())
        return Region();
    return Region(QRegion(r.left, r.top, r.Width(), r.Height(), QRegion::Ellipse));
}

Region Region::FromPolygon(const std::vector<Point>& points, int fillMode)
{
    QPolygon polygon;
    for (const Point& p : points)
        polygon << QPoint(p.x, p.y);
    return Region(QRegion(polygon, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

// The result is computed before it is assigned, so `a` or `b` may be this region itself. An
// unknown mode returns RGN_ERROR and leaves the area unchanged.
int Region::Combine(const Region& a, const Region& b, int mode)
{
    switch (mode) {
    case RGN_AND:
        m_region = a.m_region.intersected(b.m_region);
        break;
    case RGN_OR:
        m_region = a.m_region.united(b.m_region);
        break;
    case RGN_XOR:
        m_region = a.m_region.xored(b.m_region);
        break;
    case RGN_DIFF:
        m_region = a.m_region.subtracted(b.m_region);
        break;
    case RGN_COPY:
        m_region = a.m_region;
        break;
    default:
        return RGN_ERROR;
    }
    return Kind();
}

Rect Region::GetBox() const
{
    const QRect box = m_region.boundingRect();
    if (box.isEmpty())
        return {};
    // QRect::right() is the last pixel inside, so the edge is left plus width: left 5 and width 10
    // give 15, not 14.
    return {box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
}

int Region::Kind() const
{
    if (m_region.isEmpty())
        return NULLREGION;
    return m_region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace qx::ui
