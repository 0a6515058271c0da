#include <cmath>
#include <cstddef>
#include <vector>

#include "dexvelin/internal/Numbers.h"
#include "dexvelin/internal/cTvMath.h"

using qx::dexvelin::ToSingle;

namespace {

struct Crossing {
    float x, y;
};

}  // namespace

bool cTvMath::PointInPolygon(float px, float py, const FloatArray& xV, const FloatArray& yV,
                             float Minx, float Miny, float Maxx, float Maxy) {
    int32_t n = VertexCount(xV);
    if (n <= 1) return false;
    if (xV[1] == xV[n] && yV[1] == yV[n]) --n;  // closed: the edge back is the last one
    if (n <= 1) return false;
    if (Minx == Maxx || Miny == Maxy) return false;
    if (PointOutsideBox(px, py, Minx, Miny, Maxx, Maxy)) return false;

    // A horizontal probe through the point, beyond the box on both sides; the crossings left
    // and right of the point are counted.
    const float Lx = ToSingle(static_cast<double>(Minx) - 10.0);
    const float Rx = ToSingle(static_cast<double>(Maxx) + 10.0);
    std::vector<Crossing> left, right;
    std::size_t total = 0;
    float cMaxx = 0, cMinx = 0, cMaxy = 0, cMiny = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const float Ax = xV[i], Ay = yV[i];
        const float Bx = i == n ? xV[1] : xV[i + 1];
        const float By = i == n ? yV[1] : yV[i + 1];
        // On the boundary counts as inside.
        if (NearZero(Ax - Bx) == 1.0f && NearZero(Ax - px) == 1.0f &&
            NearZero(Bx - px) == 1.0f && ValueInRange(py, Ay, By))
            return true;
        if (NearZero(Ay - By) == 1.0f && NearZero(Ay - py) == 1.0f &&
            NearZero(By - py) == 1.0f && ValueInRange(px, Ax, Bx))
            return true;
        if (SamePointFlag(px, py, Ax, Ay) == 1.0f || SamePointFlag(px, py, Bx, By) == 1.0f)
            return true;
        if (BoxesOverlap(Ax, Ay, Bx, By, Lx, py, Rx, py) != 1) continue;
        float xn = 0, yn = 0;
        int16_t dne = 0;
        InterSectLines(Ax, Ay, Bx, By, Lx, py, Rx, py, xn, yn, dne);
        if (dne != 2) continue;
        std::vector<Crossing>& list = xn > px ? right : left;
        // A probe through a vertex shared by two edges counts it once.
        if (!list.empty() && (SamePointFlag(xn, yn, Ax, Ay) == 1.0f ||
                              SamePointFlag(xn, yn, Bx, By) == 1.0f)) {
            bool known = false;
            for (std::size_t c = list.size(); c > 0 && !known; --c)
                known = SamePointFlag(xn, yn, list[c - 1].x, list[c - 1].y) == 1.0f;
            if (known) continue;
        }
        list.push_back({xn, yn});
        if (total == 0) {
            cMaxx = cMinx = xn;
            cMaxy = cMiny = yn;
        } else {
            FindMaxMinXY(xn, yn, cMaxx, cMinx, cMaxy, cMiny);
        }
        ++total;
    }
    // An odd count, with a crossing away from the polygon's top and bottom y (a probe along
    // the top or bottom only grazes the polygon).
    auto odd = [&](const std::vector<Crossing>& list) {
        if (list.size() % 2 == 0) return false;
        for (const Crossing& c : list)
            if (c.y != Miny && c.y != Maxy) return true;
        return false;
    };
    if (!odd(right) || !odd(left)) return false;
    if (total > 1 && PointOutsideBox(px, py, cMinx, cMiny, cMaxx, cMaxy)) return false;
    return true;
}

bool cTvMath::SegmentsCross(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                            float y4) {
    float xn = 0, yn = 0;
    int16_t dne = 0;
    InterSectLines(x1, y1, x2, y2, x3, y3, x4, y4, xn, yn, dne);
    if (dne != 2) return false;
    auto at = [&](float x, float y) {
        return NearZero(xn - x) == 1.0f && NearZero(yn - y) == 1.0f;
    };
    const bool endOfFirst = at(x1, y1) || at(x2, y2);
    const bool endOfSecond = at(x3, y3) || at(x4, y4);
    return !(endOfFirst && endOfSecond);  // a shared corner only touches
}

bool cTvMath::EdgesCross(const FloatArray& xV, const FloatArray& yV) {
    const int32_t n = VertexCount(xV);
    if (n < 3) return false;
    if (VertexCount(yV) != n) return true;
    for (int32_t i = 1; i <= n - 2; ++i)
        for (int32_t j = i + 1; j <= n - 1; ++j)
            if (SegmentsCross(xV[i], yV[i], xV[i + 1], yV[i + 1], xV[j], yV[j], xV[j + 1],
                              yV[j + 1]))
                return true;
    return false;
}

void cTvMath::PolygonCentroid(const FloatArray& xV, const FloatArray& yV, float& cx, float& cy,
                              float& area, float& ok) {
    ok = 0.0f;
    area = 0.0f;
    const int32_t n = VertexCount(xV);
    if (n < 3) return;
    if (CrossVertices(xV, yV)) return;
    // Shoelace sums over the edges (k, k + 1): the array must be closed to include the last.
    double s = 0, sx = 0, sy = 0;
    for (int32_t i = 1; i <= n - 1; ++i) {
        const double xi = xV[i], yi = yV[i], xj = xV[i + 1], yj = yV[i + 1];
        const double c = xi * yj - xj * yi;
        s += c;
        sx += (xj + xi) * c;
        sy += (yj + yi) * c;
    }
    if (s == 0.0) return;
    const float x = ToSingle(sx / (s * 3.0));
    const float y = ToSingle(sy / (s * 3.0));
    const float a = ToSingle(std::fabs(s / 2.0));
    ok = 1.0f;
    cx = x;
    cy = y;
    area = a;
}
