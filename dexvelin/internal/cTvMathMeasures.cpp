/*
 * Computes perimeters, areas, bounds and containment for circles, ellipses, regular polygons and
 * 1-based vertex arrays. The vertex routines check that the x and y counts match, then hand the
 * geometry to shared helpers such as PolygonCentroid and PointInPolygon. ComparePolygons ties them
 * together: it looks for crossing edges first, then counts vertices inside the main polygon, and
 * falls back on the centroid. Results are computed in double and narrowed at the end.
 */
#include <cmath>

#include "dexvelin/internal/Numbers.h"
#include "dexvelin/internal/RuntimeError.h"
#include "dexvelin/internal/cTvMath.h"

using qx::dexvelin::RuntimeError;
using qx::dexvelin::ToSingle;

namespace {

constexpr double kTwoPi = 6.28318530717958;

}  // namespace

// Exact only when both radii are equal. Radii 3 and 1 give 4 pi, about 12.57, where the true
// perimeter is about 13.36.
float cTvMath::EllipsePerimeter(float aR, float bR) {
    // The approximation pi (a + b), not the exact perimeter.
    return ToSingle((static_cast<double>(aR) + bR) * pi);
}

float cTvMath::EllipseArea(float aR, float bR) {
    return ToSingle(static_cast<double>(aR) * pi * bR);
}

float cTvMath::CirclePerimeter(float R) { return ToSingle(R * kTwoPi); }

float cTvMath::CircleArea(float R) {
    // Squaring in double leaves the narrowing of the result as the only rounding to single
    // precision.
    const double r = R;
    return ToSingle(r * r * pi);
}

float cTvMath::RegularPolygonSideLength(float R, int32_t nSides) {
    if (nSides < 3) return 0.0f;
    // R is the distance from centre to corner, so a side is the chord 2R sin(half the central
    // angle). A hexagon with R = 1 gives 2 sin(30 degrees) = 1.
    return ToSingle(2.0 * R * std::sin((kTwoPi / nSides) / 2.0));
}

float cTvMath::RegularPolygonPerimeter(float R, int32_t nSides) {
    if (nSides < 3) return 0.0f;
    return ToSingle(nSides * 2.0 * R * std::sin((kTwoPi / nSides) / 2.0));
}

float cTvMath::RegularPolygonArea(float R, int32_t nSides) {
    if (nSides < 3) return 0.0f;
    const double r = R;
    // Sums nSides triangles with two sides R and the central angle between them: R = 1 with 4
    // sides gives 0.5 * 4 * 1 = 2.
    return ToSingle(r * r / 2.0 * nSides * std::sin(kTwoPi / nSides));
}

bool cTvMath::TransformVertices(const FloatMatrix& mat2d, FloatArray& xV, FloatArray& yV) {
    try {
        const int32_t n = VertexCount(xV);
        if (VertexCount(yV) != n) return false;
        // Works on the caller's arrays in place, with no copy to restore if an error stops the
        // loop partway.
        for (int32_t i = 1; i <= n; ++i) Transform2xy(xV[i], yV[i], mat2d);
        return true;
    } catch (const RuntimeError&) {
        return false;
    }
}

bool cTvMath::PointInVertices(float x, float y, const FloatArray& xV, const FloatArray& yV) {
    float Minx = 0, Miny = 0, Maxx = 0, Maxy = 0;
    // If the extents stay at zero, PointInPolygon answers false, because it rejects a box without
    // width or height.
    VerticesExtents(xV, yV, Minx, Miny, Maxx, Maxy);
    return PointInPolygon(x, y, xV, yV, Minx, Miny, Maxx, Maxy);
}

bool cTvMath::VerticesArea(const FloatArray& xV, const FloatArray& yV, float& Area) {
    Area = 0.0f;
    try {
        if (VertexCount(xV) != VertexCount(yV)) return false;
        float cx = 0, cy = 0, area = 0, ok = 0;
        PolygonCentroid(xV, yV, cx, cy, area, ok);
        // A closed 2 by 3 rectangle has a shoelace sum of 12 and so an area of 6. For a
        // self-crossing outline or a zero sum, PolygonCentroid leaves ok at 0 and area at 0.
        RoundSingle(area, 5);
        Area = area;
        return ok == 1.0f;
    } catch (const RuntimeError&) {
        Area = 0.0f;
        return false;
    }
}

bool cTvMath::VerticesPerimeter(const FloatArray& xV, const FloatArray& yV, float& Perimeter) {
    Perimeter = 0.0f;
    try {
        const int32_t n = VertexCount(xV);
        if (VertexCount(yV) != n) return false;
        // Taken as closed: the last edge runs from vertex n - 1 back to vertex 1, so a
        // repeated closing vertex adds no zero-length edge.
        double sum = 0;
        for (int32_t i = 1; i <= n - 1; ++i) {
            double d = 0;
            // For a closed unit square n is 5: i = 1 to 3 measure three sides, and i = 4 measures
            // from vertex 4 to vertex 1, for a total of 4.
            if (i < n - 1) DistanceDbl(xV[i], yV[i], xV[i + 1], yV[i + 1], d);
            else if (SamePointFlag(xV[i], yV[i], xV[1], yV[1]) != 1.0f)
                DistanceDbl(xV[i], yV[i], xV[1], yV[1], d);
            sum += d;
        }
        Perimeter = ToSingle(sum);
        return true;
    } catch (const RuntimeError&) {
        Perimeter = 0.0f;
        return false;
    }
}

bool cTvMath::VerticesBorder(const FloatArray& xV, const FloatArray& yV, float& Minx,
                             float& Miny, float& Maxx, float& Maxy) {
    // Nothing is caught here, so a RuntimeError from the helpers would reach the caller.
    if (VertexCount(xV) != VertexCount(yV)) return false;
    return VerticesExtents(xV, yV, Minx, Miny, Maxx, Maxy);
}

bool cTvMath::VerticesCenter(const FloatArray& xV, const FloatArray& yV, float& Xc, float& Yc) {
    try {
        // On a count mismatch Xc and Yc keep the caller's values; from here on a failed centroid
        // leaves them at 0.
        if (VertexCount(xV) != VertexCount(yV)) return false;
        Xc = 0.0f;
        Yc = 0.0f;
        float area = 0, ok = 0;
        PolygonCentroid(xV, yV, Xc, Yc, area, ok);
        RoundSingle(Xc, 5);  // values <= 0 stay unrounded
        RoundSingle(Yc, 5);
        return ok == 1.0f;
    } catch (const RuntimeError&) {
        return false;
    }
}

bool cTvMath::CrossVertices(const FloatArray& xV, const FloatArray& yV) {
    // Mismatched counts are reported as crossing once xV has three entries, which makes callers
    // reject such an outline.
    return EdgesCross(xV, yV);
}

bool cTvMath::IsSamePoint(float xa1, float ya1, float xb1, float yb1) {
    return SamePointFlag(xa1, ya1, xb1, yb1) == 1.0f;
}

// Sets iAns to 1 when the second polygon is inside the main one, 2 when outside, 3 when edges
// cross, and 4 when outside with touching bounding boxes. The vertices of the second are tested
// against the first, so the arguments are not interchangeable.
bool cTvMath::ComparePolygons(const FloatArray& xMainV, const FloatArray& yMainV,
                              const FloatArray& xV1, const FloatArray& yV1, int32_t& iAns) {
    int16_t found = 0;
    bool valid = false;
    CrossPolygonEdges(xMainV, yMainV, xV1, yV1, found, valid);
    if (valid && found == 1) {
        iAns = 3;
        return true;
    }
    if (!CountVerticesInPolygon(xMainV, yMainV, xV1, yV1, iAns)) return false;
    if (iAns == 3) {
        // Vertices on both sides although no edges cross: the centroid decides.
        float cx = 0, cy = 0;
        if (!VerticesCenter(xV1, yV1, cx, cy)) return false;
        iAns = PointInVertices(cx, cy, xMainV, yMainV) ? 1 : 2;
    }
    // Also reached when the centroid gave 2. The box sides must match exactly: a main polygon
    // ending at x = 10 and a second one starting at x = 10 give 4.
    if (iAns == 2) {
        float mMinx = 0, mMiny = 0, mMaxx = 0, mMaxy = 0;
        float sMinx = 0, sMiny = 0, sMaxx = 0, sMaxy = 0;
        if (VerticesExtents(xMainV, yMainV, mMinx, mMiny, mMaxx, mMaxy) &&
            VerticesExtents(xV1, yV1, sMinx, sMiny, sMaxx, sMaxy) &&
            (mMaxx == sMinx || mMaxy == sMiny || mMinx == sMaxx || mMiny == sMaxy))
            iAns = 4;
    }
    return true;
}

void cTvMath::CrossPolygonEdges(const FloatArray& xMainV, const FloatArray& yMainV,
                                const FloatArray& xV1, const FloatArray& yV1, int16_t& found,
                                bool& valid) {
    found = 0;
    valid = false;
    const int32_t n1 = VertexCount(xMainV);
    const int32_t n2 = VertexCount(xV1);
    if (VertexCount(yMainV) != n1 || n1 < 3 || VertexCount(yV1) != n2 || n2 < 3) return;
    // Set only after the counts pass, so the caller can tell "no crossing" from "not tested".
    valid = true;
    for (int32_t i = 1; i <= n1 - 1; ++i) {
        const float ax = xMainV[i], ay = yMainV[i], bx = xMainV[i + 1], by = yMainV[i + 1];
        for (int32_t k = 1; k <= n2 - 1; ++k) {
            const float cx = xV1[k], cy = yV1[k], dx = xV1[k + 1], dy = yV1[k + 1];
            // Edges whose boxes do not overlap cannot meet, so the intersection is not computed
            // for them.
            if (BoxesOverlap(ax, ay, bx, by, cx, cy, dx, dy) != 1) continue;
            float xn = 0, yn = 0;
            int16_t dne = 0;
            InterSectLines(ax, ay, bx, by, cx, cy, dx, dy, xn, yn, dne);
            if (dne != 2) continue;
            // An intersection at an end point of either edge is only a touch; polygons sharing a
            // corner or resting on each other are not reported as crossing.
            if (SamePointFlag(xn, yn, ax, ay) == 1.0f || SamePointFlag(xn, yn, bx, by) == 1.0f ||
                SamePointFlag(xn, yn, cx, cy) == 1.0f || SamePointFlag(xn, yn, dx, dy) == 1.0f)
                continue;
            found = 1;
            return;
        }
    }
}

bool cTvMath::CountVerticesInPolygon(const FloatArray& xMainV, const FloatArray& yMainV,
                                     const FloatArray& xV1, const FloatArray& yV1,
                                     int32_t& iAns) {
    try {
        iAns = 0;
        // A closed triangle has 4 entries, the fewest the main polygon may have.
        if (CrossVertices(xMainV, yMainV) || VertexCount(xMainV) < 4) return false;
        const int32_t n2 = VertexCount(xV1);
        if (VertexCount(yV1) != n2) return false;
        float Minx = 0, Miny = 0, Maxx = 0, Maxy = 0;
        VerticesExtents(xMainV, yMainV, Minx, Miny, Maxx, Maxy);
        int32_t inside = 0, outside = 0;
        for (int32_t k = 1; k <= n2; ++k) {
            if (PointInPolygon(xV1[k], yV1[k], xMainV, yMainV, Minx, Miny, Maxx, Maxy)) ++inside;
            else ++outside;
        }
        // A repeated closing vertex is counted twice, which does not matter because only "all
        // inside", "all outside" and "mixed" are told apart.
        iAns = inside == n2 ? 1 : (outside == n2 ? 2 : 3);
        return true;
    } catch (const RuntimeError&) {
        return false;
    }
}
