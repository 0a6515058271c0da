#pragma once
// Small builders and log readers shared by the graph object output tests.
#include "core/graphics/shapes/CGraphObject.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "tests/support/CallLogDC.h"

#include <cmath>
#include <vector>

namespace qx::test {

struct Pt {
    double x;
    double y;
};

// A closed polygon through the points (the first point is repeated at the end).
inline CGraphPolygon* ClosedPolygon(const std::vector<Pt>& pts, bool white = false)
{
    auto* p = new CGraphPolygon();
    for (size_t i = 0; i < pts.size(); ++i) {
        const Pt& a = pts[i];
        const Pt& b = pts[(i + 1) % pts.size()];
        p->AddPrimitive(new CGraphVector(static_cast<float>(a.x), static_cast<float>(a.y),
                                         static_cast<float>(b.x), static_cast<float>(b.y)));
    }
    p->UpdateClosed();
    p->m_bWhite = white;
    return p;
}

// Counter-clockwise (y up) when ccw, else clockwise.
inline std::vector<Pt> Rect(double x0, double y0, double x1, double y1, bool ccw = true)
{
    if (ccw)
        return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

inline CGraphShape* ShapeOf(std::vector<CGraphPolygon*> polygons)
{
    auto* s = new CGraphShape();
    for (CGraphPolygon* p : polygons)
        s->AddPolygon(p);
    return s;
}

// One marked stroke of the device log.
struct Stroke {
    double x0, y0, x1, y1;
    double Length() const { return std::hypot(x1 - x0, y1 - y0); }
};

// Every LineTo of the log as a stroke from the previous point.
inline std::vector<Stroke> Strokes(const CCallLogDC& dc)
{
    std::vector<Stroke> out;
    double x = 0, y = 0;
    for (const auto& c : dc.Calls()) {
        if (c.name == "MoveTo") {
            x = static_cast<double>(c.values[0]);
            y = static_cast<double>(c.values[1]);
        } else if (c.name == "LineTo") {
            const double nx = static_cast<double>(c.values[0]), ny = static_cast<double>(c.values[1]);
            out.push_back({x, y, nx, ny});
            x = nx;
            y = ny;
        }
    }
    return out;
}

// Whether a horizontal stroke at y covers x.
inline bool Covered(const std::vector<Stroke>& strokes, double x, double y)
{
    for (const Stroke& s : strokes)
        if (std::fabs(s.y0 - y) < 1.0 && std::fabs(s.y1 - y) < 1.0 && std::min(s.x0, s.x1) <= x &&
            std::max(s.x0, s.x1) >= x)
            return true;
    return false;
}

// Fill options of a plain hatch: distance d, no inset, one pass at the angle.
inline CDrawOptions HatchOptions(float d, float angle = 0.0f)
{
    CDrawOptions o;
    o.m_fLineSpace = d;
    o.m_fEdgeDist = 0.0f;
    o.m_fFillDirection = angle;
    o.m_iFillCycles = 1;
    o.m_bFillBidirectional = 1;
    o.m_bOutline = 0;
    return o;
}

}  // namespace qx::test
