/*
 * Tests points and segments against upright boxes and cuts segments to them. ClipLine orders the
 * box corners and runs ClipSegment, which classifies both ends with OutCode and lets ClipEndPoint
 * move one end per pass until the segment is accepted or rejected. The region codes compare
 * exactly, while PointOutsideBox and ValueInRange allow a small tolerance. The helpers taking Minx
 * to Maxy rely on ordered corners.
 */
#include "dexvelin/internal/Numbers.h"
#include "dexvelin/internal/cTvMath.h"

using qx::dexvelin::ToSingle;

bool cTvMath::VerticesExtents(const FloatArray& xV, const FloatArray& yV, float& Minx,
                              float& Miny, float& Maxx, float& Maxy) {
    const int32_t n = VertexCount(xV);
    if (n == 0) return false;
    // Starting from the first vertex makes the result independent of what the caller's variables
    // held; empty arrays leave them untouched.
    Maxx = Minx = xV[1];
    Maxy = Miny = yV[1];
    for (int32_t i = 1; i <= n; ++i) FindMaxMinXY(xV[i], yV[i], Maxx, Minx, Maxy, Miny);
    OrderBox(Minx, Miny, Maxx, Maxy);
    return true;
}

int16_t cTvMath::BoxesOverlap(float x1, float y1, float x2, float y2, float x3, float y3,
                              float x4, float y4) {
    OrderBox(x1, y1, x2, y2);
    OrderBox(x3, y3, x4, y4);
    // Closed boxes: touching edges and corners count.
    if (x2 < x3 || x4 < x1 || y2 < y3 || y4 < y1) return 0;
    return 1;
}

bool cTvMath::PointOutsideBox(float px, float py, float Minx, float Miny, float Maxx,
                              float Maxy) {
    // The tolerance widens the box on each side: with Minx = 10, a px of 9.99995 still counts as
    // not left of it.
    const bool notLeft = px >= Minx || NearZero(px - Minx) == 1.0f;
    const bool notRight = px <= Maxx || NearZero(px - Maxx) == 1.0f;
    const bool notBelow = py >= Miny || NearZero(py - Miny) == 1.0f;
    const bool notAbove = py <= Maxy || NearZero(py - Maxy) == 1.0f;
    return !(notLeft && notRight && notBelow && notAbove);
}

bool cTvMath::ValueInRange(float v, float a, float b) {
    float lo = a, hi = b;
    if (lo > hi) ExchangeValues(lo, hi);
    if (NearZero(lo - v) == 1.0f || NearZero(hi - v) == 1.0f) return true;
    return !(v < lo || v > hi);
}

int16_t cTvMath::OutCode(float Minx, float Miny, float Maxx, float Maxy, float x, float y) {
    int16_t code = 0;
    // Each axis adds at most one bit, so the sum works like a bitwise or: for the box (0, 0) to
    // (10, 10), the point (12, -3) gets 4 + 2 = 6.
    if (x < Minx) code = 1;
    else if (x > Maxx) code = 4;
    if (y < Miny) code += 2;
    else if (y > Maxy) code += 8;
    return code;
}

void cTvMath::ClipEndPoint(float Minx, float Miny, float Maxx, float Maxy, int16_t code,
                           float& x1, float& y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    // Only the first edge whose bit is set; a zero divisor leaves the point where it is.
    auto ontoVertical = [&](float edge) {
        if (dx == 0.0f) return;
        // y1 must be computed before x1 is overwritten, as the formula needs the old x1. Cutting
        // (-5, 0) to (5, 10) at edge 0 gives y1 = 5 * 10 / 10 + 0 = 5.
        y1 = ToSingle((static_cast<double>(edge) - x1) * dy / dx + y1);
        x1 = edge;
    };
    auto ontoHorizontal = [&](float edge) {
        if (dy == 0.0f) return;
        x1 = ToSingle((static_cast<double>(edge) - y1) * dx / dy + x1);
        y1 = edge;
    };
    // A corner code such as 6 is moved to the lower edge first; a bit that remains is handled in a
    // later pass. Code 0 moves nothing.
    if (code & 1) ontoVertical(Minx);
    else if (code & 2) ontoHorizontal(Miny);
    else if (code & 4) ontoVertical(Maxx);
    else if (code & 8) ontoHorizontal(Maxy);
}

int16_t cTvMath::ClipSegment(int16_t anyInside, int16_t wholeOnly, float Minx, float Miny,
                             float Maxx, float Maxy, float& x1, float& y1, float& x2,
                             float& y2) {
    // Exactly, each end moves at most twice; float rounding could make a corner case swing
    // between two edges, so a segment still unsettled after the bound is rejected.
    for (int pass = 0; pass < kClipSegmentMaxPasses; ++pass) {
        const int16_t code1 = OutCode(Minx, Miny, Maxx, Maxy, x1, y1);
        const int16_t code2 = OutCode(Minx, Miny, Maxx, Maxy, x2, y2);
        // Tested before any clipping, so a segment that must lie wholly inside is rejected with
        // its ends unmoved.
        if (wholeOnly == 1 && (code1 != 0 || code2 != 0)) return 2;
        if (anyInside != 0 && (code1 == 0 || code2 == 0)) return 3;
        if (code1 == 0 && code2 == 0) return 1;
        if ((code1 & code2) != 0) return 2;  // both beyond one edge
        // One end per pass: the first while it is outside, then the second.
        ClipEndPoint(Minx, Miny, Maxx, Maxy, code1, x1, y1, x2, y2);
        // The ends are passed in reverse, so the second one moves along the same line.
        if (code1 == 0) ClipEndPoint(Minx, Miny, Maxx, Maxy, code2, x2, y2, x1, y1);
    }
    return 2;
}

bool cTvMath::LineInBox(float Minx, float Miny, float Maxx, float Maxy, float x1, float y1,
                        float x2, float y2, bool finWin) {
    OrderBox(Minx, Miny, Maxx, Maxy);
    const int16_t code1 = OutCode(Minx, Miny, Maxx, Maxy, x1, y1);
    const int16_t code2 = OutCode(Minx, Miny, Maxx, Maxy, x2, y2);
    if (finWin) return code1 == 0 && code2 == 0;
    // True only means not rejected at once: for the box (0, 0) to (10, 10), the segment (-6, 5) to
    // (5, 16) has codes 1 and 8, which share no bit, yet it passes above the corner.
    return (code1 & code2) == 0;
}

bool cTvMath::ClipLine(float Minx, float Miny, float Maxx, float Maxy, float& x1, float& y1,
                       float& x2, float& y2, bool finWin) {
    OrderBox(Minx, Miny, Maxx, Maxy);
    // A rejected segment may already have been moved: (-6, 5) to (5, 16) against the box (0, 0) to
    // (10, 10) first becomes (0, 11) to (5, 16), then fails on the shared code 8. Callers that
    // need the original must keep a copy.
    return ClipSegment(0, finWin ? 1 : 0, Minx, Miny, Maxx, Maxy, x1, y1, x2, y2) != 2;
}
