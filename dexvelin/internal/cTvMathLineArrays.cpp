/*
 * Searches, orders and measures sets of lines stored as parallel 1-based arrays of end
 * coordinates, and inverts a square matrix. The line methods take their count from the first x
 * array, so the other arrays they read must reach at least that index. A line is named by its
 * index, with 0 standing for none.
 */
#include "dexvelin/internal/Numbers.h"
#include "dexvelin/internal/RuntimeError.h"
#include "dexvelin/internal/cTvMath.h"

using qx::dexvelin::Divide;
using qx::dexvelin::RuntimeError;
using qx::dexvelin::ThrowOverflow;
using qx::dexvelin::ToSingle;

bool cTvMath::ClipArrayLines(float eselx1m, float esely1m, float eselx2m, float esely2m,
                             const FloatArray& ux1, const FloatArray& uy1, const FloatArray& ux2,
                             const FloatArray& uy2, int32_t& lFoundClipLine, bool finWin) {
    const int32_t n = VertexCount(ux1);
    if (lFoundClipLine < 0) lFoundClipLine = 0;
    if (lFoundClipLine >= n) return false;
    for (int32_t k = lFoundClipLine + 1; k <= n; ++k) {
        float x1 = ux1[k], y1 = uy1[k], x2 = ux2[k], y2 = uy2[k];  // the arrays stay as they are
        const bool accepted = ClipLine(eselx1m, esely1m, eselx2m, esely2m, x1, y1, x2, y2, finWin);
        if (accepted && !finWin) {
            lFoundClipLine = k;
            return true;
        }
        if (!accepted && finWin) return false;
    }
    if (!finWin) return false;
    lFoundClipLine = n;
    return true;
}

// Tells which end of line j touches line i: 1 for its first, 2 for its second, 0 for neither. The
// first end of line i is tried before its second.
int32_t cTvMath::LineTouchingEnd(float xj1, float yj1, float xj2, float yj2, float xi1,
                                 float yi1, float xi2, float yi2) {
    if (IsSamePoint(xj1, yj1, xi1, yi1)) return 1;
    if (IsSamePoint(xj2, yj2, xi1, yi1)) return 2;
    if (IsSamePoint(xj1, yj1, xi2, yi2)) return 1;
    if (IsSamePoint(xj2, yj2, xi2, yi2)) return 2;
    return 0;
}

// Builds a chain by pulling a touching line to the place behind line i. True says that there was
// at least one line, not that they all connect.
bool cTvMath::SortArrayLines(FloatArray& x1, FloatArray& y1, FloatArray& z1, FloatArray& x2,
                             FloatArray& y2, FloatArray& z2) {
    const int32_t n = VertexCount(x1);
    if (n == 0) return false;
    for (int32_t i = 1; i < n; ++i) {
        // The first later line that touches line i with one of its ends.
        int32_t j = i + 1;
        int32_t code = 0;
        for (; j <= n; ++j) {
            code = LineTouchingEnd(x1[j], y1[j], x2[j], y2[j], x1[i], y1[i], x2[i], y2[i]);
            if (code != 0) break;
        }
        if (code == 0) return true;  // the chain ends here; the rest keeps its order
        const int32_t k = i + 1;
        if (j == k) continue;  // already next: its direction is kept
        if (code == 1) {
            ExchangeValues(x1[k], x1[j]);
            ExchangeValues(y1[k], y1[j]);
            ExchangeValues(z1[k], z1[j]);
            ExchangeValues(x2[k], x2[j]);
            ExchangeValues(y2[k], y2[j]);
            ExchangeValues(z2[k], z2[j]);
        } else {  // crosswise: both lines change direction
            // Line j touches with its second end, so it is stored reversed: (2,0)-(1,0), found for
            // a line ending at (1,0), lands in k as (1,0)-(2,0).
            ExchangeValues(x2[k], x1[j]);
            ExchangeValues(y2[k], y1[j]);
            ExchangeValues(z2[k], z1[j]);
            ExchangeValues(x1[k], x2[j]);
            ExchangeValues(y1[k], y2[j]);
            ExchangeValues(z1[k], z2[j]);
        }
    }
    return true;
}

bool cTvMath::GetArrayLinesBorder(const FloatArray& x1, const FloatArray& y1,
                                  const FloatArray& /*z1*/, const FloatArray& x2,
                                  const FloatArray& y2, const FloatArray& /*z2*/, float& xMin,
                                  float& yMin, float& /*zMin*/, float& xMax, float& yMax,
                                  float& /*zMax*/) {
    const int32_t n = VertexCount(x1);
    if (n == 0) return false;
    // Starting from a real point rather than 0 keeps the origin out of a box that does not contain
    // it.
    xMin = xMax = x1[1];
    yMin = yMax = y1[1];
    for (int32_t k = 1; k <= n; ++k) {
        FindMaxMinXY(x1[k], y1[k], xMax, xMin, yMax, yMin);
        FindMaxMinXY(x2[k], y2[k], xMax, xMin, yMax, yMin);
    }
    return true;
}

// Returns 0 when the perpendicular foot falls on none of the segments, however near an end may be.
int32_t cTvMath::GetNearestArrayLineFromPoint(const FloatArray& ax1, const FloatArray& ay1,
                                              const FloatArray& ax2, const FloatArray& ay2,
                                              float x, float y) {
    const int32_t n = VertexCount(ax1);
    int32_t nearest = 0;
    float best = 0;
    for (int32_t k = 1; k <= n; ++k) {
        float xp = 0, yp = 0;
        VertFromPointToLine(x, y, ax1[k], ay1[k], ax2[k], ay2[k], xp, yp);
        // CheckPointOnLine adds to this value, so it must start at 0 for each line.
        float onLine = 0.0f;
        CheckPointOnLine(ax1[k], ay1[k], ax2[k], ay2[k], xp, yp, onLine);
        if (onLine == 0.0f) continue;  // the foot lies beyond the segment
        float d = 0;
        Distance(x, y, xp, yp, d);
        if (nearest == 0 || d < best) {  // equal distances keep the lower index
            nearest = k;
            best = d;
        }
    }
    return nearest;
}

// Gauss-Jordan elimination in place, with pivots taken from the diagonal in order and no row
// exchange. The rows (1, 2), (3, 4) become (1, 2), (-3, -2) after p = 1 and (-2, 1), (1.5, -0.5)
// after p = 2.
bool cTvMath::InvertMatrix(FloatMatrix& Mat) {
    const FloatMatrix copy = Mat;
    try {
        const int32_t upper = Mat.UBound(1);
        if (upper > INT16_MAX || upper < INT16_MIN) ThrowOverflow();  // a 16-bit size
        const int32_t n = upper;
        if (Mat.UBound(2) != n) return false;
        auto quotient = [](float a, float b) { return ToSingle(Divide(a, b)); };
        for (int32_t p = 1; p <= n; ++p) {
            for (int32_t j = 1; j <= n; ++j)
                if (j != p) Mat(p, j) = quotient(Mat(p, j), Mat(p, p));
            // Column p must still hold its old values here, as they are the factors for the other
            // columns. It is replaced next, and the pivot last, because both divisions need it.
            for (int32_t i = 1; i <= n; ++i) {
                if (i == p) continue;
                for (int32_t j = 1; j <= n; ++j)
                    if (j != p)
                        Mat(i, j) = ToSingle(static_cast<double>(Mat(i, j)) -
                                             static_cast<double>(Mat(i, p)) * Mat(p, j));
            }
            for (int32_t i = 1; i <= n; ++i)
                if (i != p) Mat(i, p) = quotient(-Mat(i, p), Mat(p, p));
            Mat(p, p) = quotient(1.0f, Mat(p, p));
        }
        return true;
    } catch (const RuntimeError&) {
        Mat = copy;  // a zero pivot or an overflow: the matrix as it was
        return false;
    }
}
