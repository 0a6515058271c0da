#include "core/graphics/shapes/PointList.h"

#include "core/graphics/shapes/CGraphVector.h"

namespace qx {

bool PointListBounds(const STLpIntVector& list, CPointF& min, CPointF& max)
{
    const int n = PointCount(list);
    if (n == 0)
        return false;
    min = max = PointAt(list, 0);
    for (int i = 1; i < n; ++i) {
        const CPointF p = PointAt(list, i);
        if (p.x < min.x)
            min.x = p.x;
        if (p.y < min.y)
            min.y = p.y;
        if (p.x > max.x)
            max.x = p.x;
        if (p.y > max.y)
            max.y = p.y;
    }
    return true;
}

}  // namespace qx

int Orientation(const STLpIntVector* list)
{
    if (!list)
        return 0;
    const int n = qx::PointCount(*list);
    if (n == 0)
        return 0;
    // Summed in double: long outlines would lose the small terms in float.
    double s = 0.0;
    CPointF prev = qx::PointAt(*list, 0);
    for (int i = 1; i <= n; ++i) {
        const CPointF cur = qx::PointAt(*list, i % n);
        s += 0.001 * (static_cast<double>(prev.y) + cur.y) * (static_cast<double>(cur.x) - prev.x);
        prev = cur;
    }
    if (s > 0.01)
        return 1;
    if (s < -0.01)
        return -1;
    return 0;
}

int PointInPointList(const STLpIntVector* list, const CPointF& p)
{
    if (!list)
        return 0;
    const int n = qx::PointCount(*list);
    if (n < 2)
        return 0;
    const CPointF first = qx::PointAt(*list, 0);
    if (first == p)
        return 0;

    CPointF prev = first;
    bool onLine = false;
    bool arrivedAbove = false;
    int end = n - 1;  // last index walked
    if (first.y == p.y && first.x > p.x) {
        // The walk starts on the ray: begin at the last point off the line, as if
        // the contour had just come onto it from there.
        int j = n - 1;
        while (j > 0 && qx::PointAt(*list, j).y == p.y)
            --j;
        if (j == 0)
            return 0;
        prev = qx::PointAt(*list, j);
        arrivedAbove = p.y < prev.y;
        onLine = true;
        end = j;
    }

    int count = 0;
    for (int i = 1; i <= end; ++i) {
        const CPointF c = qx::PointAt(*list, i);
        if (c.y == p.y || onLine) {
            if (c.x <= p.x && !onLine) {
                // A vertex on the line at or left of P counts nothing.
                prev = c;
            } else if (c.y != p.y) {
                // The contour leaves the line: a crossing when it goes on to the other side.
                const CGraphVector s(prev, c);
                if (s.StraddlesY(p.y)) {
                    if (prev.y < c.y && !arrivedAbove)
                        ++count;
                    else if (prev.y > c.y && arrivedAbove)
                        --count;
                }
                prev = c;
                onLine = false;
                arrivedAbove = false;
            } else {
                onLine = true;
                arrivedAbove = p.y < prev.y;
            }
        } else {
            const CGraphVector s(prev, c);
            float x = 0.0f;
            if (s.StraddlesY(p.y) && s.XAtY(p.y, x) && x > p.x)
                count += prev.y < c.y ? 1 : -1;
            prev = c;
        }
    }
    if (count % 2 != 0)
        return count < 1 ? -1 : 1;
    return 0;
}
