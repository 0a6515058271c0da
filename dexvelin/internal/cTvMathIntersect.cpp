/*
 * Finds where two 2D lines meet and uses that point to extend, trim, join or measure them.
 * IntersectLinePair works on the endless lines, InterSectLines adds a test against both segments,
 * and the editing methods check the resulting dne code before they move an end onto the crossing.
 * InterSectLinesX is a separate path with its own tolerances and its own Ans codes, which do not
 * match the dne codes.
 */
#include <cmath>

#include "dexvelin/internal/Numbers.h"
#include "dexvelin/internal/cTvMath.h"

using qx::dexvelin::ToSingle;

namespace {

bool Coincide(float xa, float ya, float xb, float yb, float (*nearZero)(double)) {
    return nearZero(static_cast<double>(xa) - xb) == 1.0f &&
           nearZero(static_cast<double>(ya) - yb) == 1.0f;
}

}  // namespace

// dne becomes 0 without a usable crossing, 1 for a crossing of the endless lines and 2 for an end
// the two lines share. With 0, xn and yn keep the caller's values.
void cTvMath::IntersectLinePair(float x1, float y1, float x2, float y2, float x3, float y3,
                                float x4, float y4, float& xn, float& yn, int16_t& dne) {
    dne = 0;
    float A1 = 0, B1 = 0, C1 = 0, A2 = 0, B2 = 0, C2 = 0;
    LineEquation(x1, y1, x2, y2, A1, B1, C1);
    if (std::fabs(A1) + std::fabs(B1) == 0.0f) return;
    LineEquation(x3, y3, x4, y4, A2, B2, C2);
    if (std::fabs(A2) + std::fabs(B2) == 0.0f) return;
    const float det = ToSingle(static_cast<double>(A1) * B2 - static_cast<double>(A2) * B1);
    // Stands before the shared-end tests, so two collinear lines that share an end leave with 0,
    // not 2.
    if (NearZeroFine(det) == 1.0f) return;  // parallel
    if (Coincide(x1, y1, x3, y3, NearZeroFine) || Coincide(x1, y1, x4, y4, NearZeroFine)) {
        xn = x1;
        yn = y1;
        dne = 2;
        return;
    }
    if (Coincide(x2, y2, x3, y3, NearZeroFine) || Coincide(x2, y2, x4, y4, NearZeroFine)) {
        xn = x2;
        yn = y2;
        dne = 2;
        return;
    }
    // Axis-parallel pairs are read off directly.
    if (NearZeroFine(x1 - x2) == 1.0f && NearZeroFine(y3 - y4) == 1.0f) {
        xn = x1;
        yn = y3;
        dne = 1;
        return;
    }
    if (NearZeroFine(x3 - x4) == 1.0f && NearZeroFine(y1 - y2) == 1.0f) {
        xn = x3;
        yn = y1;
        dne = 1;
        return;
    }
    // Cramer's rule on A * x + B * y = -C. For (0,0)-(2,2) and (0,2)-(2,0) the coefficients are
    // (-2, 2, 0) and (2, 2, -4), so d = -8 and the point is (-8 / -8, -8 / -8) = (1,1).
    const double a1 = A1, b1 = B1, c1 = C1, a2 = A2, b2 = B2, c2 = C2;
    const double d = b2 * a1 - b1 * a2;
    if (d == 0.0) return;
    xn = ToSingle((b1 * c2 - b2 * c1) / d);
    yn = ToSingle((a2 * c1 - a1 * c2) / d);
    dne = 1;
}

// Here dne 2 means that the point lies on both segments or is a shared end, and 1 that it misses
// at least one segment. Both return true, so a caller that needs a segment crossing must read dne.
bool cTvMath::InterSectLines(float xa1, float ya1, float xa2, float ya2, float xb1, float yb1,
                             float xb2, float yb2, float& xn, float& yn, int16_t& dne) {
    IntersectLinePair(xa1, ya1, xa2, ya2, xb1, yb1, xb2, yb2, xn, yn, dne);
    if (dne != 0) {
        float counter = 0.0f;
        // Each call adds 1 to counter on a hit and may snap xn, yn onto an end, which the second
        // call then sees.
        CheckPointOnLine(xa1, ya1, xa2, ya2, xn, yn, counter);
        CheckPointOnLine(xb1, yb1, xb2, yb2, xn, yn, counter);
        if (counter == 2.0f) dne = 2;
    }
    return dne != 0;
}

namespace {

// The same-line test of InterSectLinesX: the first line's coefficients are k times the
// second's. Ratios are compared where the second line's coefficient is not 0; where it is 0,
// the first line's coefficient must be below the tolerance times the second line's larger
// A/B coefficient (k times 0). Comparing only the ratios that can be formed would call
// distinct parallel lines, or even crossing ones, the same line.
bool SameLine(double A1, double B1, double C1, double A2, double B2, double C2) {
    // A2 and B2 must not both be 0; InterSectLinesX returns before the call in that case.
    // Coefficients (2, 4, 6) against (1, 2, 3) give the ratios 2, 2, 2 and match, while (2, 4, 7)
    // is a distinct parallel.
    constexpr double tol = 0.0001;
    const double pivot = std::fmax(std::fabs(A2), std::fabs(B2));
    auto zeroAgainst = [&](double v) { return std::fabs(v) < tol * pivot; };
    if (A2 == 0.0) {
        if (!zeroAgainst(A1)) return false;
        return C2 != 0.0 ? std::fabs(B1 / B2 - C1 / C2) < tol : zeroAgainst(C1);
    }
    if (B2 == 0.0) {
        if (!zeroAgainst(B1)) return false;
        return C2 != 0.0 ? std::fabs(A1 / A2 - C1 / C2) < tol : zeroAgainst(C1);
    }
    if (C2 == 0.0) return std::fabs(A1 / A2 - B1 / B2) < tol && zeroAgainst(C1);
    return std::fabs(A1 / A2 - B1 / B2) < tol && std::fabs(A1 / A2 - C1 / C2) < tol;
}

// One axis of the 0.01 membership test; the upper bound is exclusive unless upperInclusive.
bool WithinAxis(float v, float a, float b, bool upperInclusive) {
    const float lo = std::fmin(a, b);
    const float hi = std::fmax(a, b);
    constexpr float tol = 0.01f;
    if (lo <= v && v <= hi) return true;
    if (std::fabs(v - lo) <= tol) return true;
    const float dHi = std::fabs(v - hi);
    return upperInclusive ? dHi <= tol : dHi < tol;
}

}  // namespace

// Ans is -1 for the same line or a line without length, 0 for parallels, 3 for a crossing on both
// segments, 5 if that crossing equals an end exactly, 1 or 2 if it lies on the first or second
// segment alone, and 4 if on neither. With -1, xin and yin keep their values; with 0 they are set
// to 0.
void cTvMath::InterSectLinesX(float x1, float y1, float x2, float y2, float x3, float y3,
                              float x4, float y4, float& xin, float& yin, int16_t& Ans) {
    double A1 = 0, B1 = 0, C1 = 0, A2 = 0, B2 = 0, C2 = 0;
    LineCoefficients(x1, y1, x2, y2, A1, B1, C1);
    LineCoefficients(x3, y3, x4, y4, A2, B2, C2);
    if (std::fabs(A1 - A2) < 0.01 && std::fabs(B1 - B2) < 0.01 && std::fabs(C1 - C2) < 0.01) {
        Ans = -1;
        return;
    }
    if (A2 == 0.0 && B2 == 0.0) {  // the second line is a point
        Ans = -1;
        return;
    }
    // A first line without length has three zero coefficients, so its ratios agree at 0 and it
    // gets -1 as well.
    if (SameLine(A1, B1, C1, A2, B2, C2)) {
        Ans = -1;
        return;
    }
    Ans = 0;
    xin = 0.0f;
    yin = 0.0f;
    const double det = A1 * B2 - A2 * B1;
    if (std::fabs(det) < 0.01) return;  // parallel
    xin = ToSingle(-(C1 * B2 - C2 * B1) / det);
    yin = ToSingle(-(A1 * C2 - A2 * C1) / det);
    const bool onFirst = WithinAxis(xin, x1, x2, true) && WithinAxis(yin, y1, y2, false);
    const bool onSecond = WithinAxis(xin, x3, x4, false) && WithinAxis(yin, y3, y4, false);
    if (onFirst && onSecond) {
        const bool atEnd = (xin == x1 && yin == y1) || (xin == x2 && yin == y2) ||
                           (xin == x3 && yin == y3) || (xin == x4 && yin == y4);
        Ans = atEnd ? 5 : 3;
    } else if (onFirst) {
        Ans = 1;
    } else if (onSecond) {
        Ans = 2;
    } else {
        Ans = 4;
    }
}

void cTvMath::MoveNearerEnd(float& x1, float& y1, float& x2, float& y2, float xn, float yn) {
    float d1 = 0, d2 = 0;
    Distance(x1, y1, xn, yn, d1);
    Distance(x2, y2, xn, yn, d2);
    if (d2 <= d1) {  // a tie moves the second end
        x2 = xn;
        y2 = yn;
    } else {
        x1 = xn;
        y1 = yn;
    }
}

// A nonzero sel moves the end on the pick's side of X, zero moves the other one. On (0,0)-(10,0)
// with X at 4 and the pick at 2, dP = 2 <= dX = 4: sel 1 leaves 4 to 10, sel 0 leaves 0 to 4.
void cTvMath::MovePickedEnd(float sel, float px, float py, float& x1, float& y1, float& x2,
                            float& y2, float xn, float yn) {
    float dX = 0, dP = 0;
    Distance(x1, y1, xn, yn, dX);
    Distance(x1, y1, px, py, dP);
    // The pick lies on the first end's side of X when it is no farther from that end than X.
    const bool pickOnFirstSide = dP <= dX;
    const bool moveFirst = sel != 0.0f ? pickOnFirstSide : !pickOnFirstSide;
    if (moveFirst) {
        x1 = xn;
        y1 = yn;
    } else {
        x2 = xn;
        y2 = yn;
    }
}

// The crossing must lie off the line but on the boundary segment; the nearer end then moves there.
// (0,0)-(3,0) with the boundary (5,-1)-(5,1) becomes (0,0)-(5,0). On false the line is unchanged.
bool cTvMath::ExtendLines(float& x1, float& y1, float& x2, float& y2, float ix1, float iy1,
                          float ix2, float iy2) {
    float xn = 0, yn = 0;
    int16_t dne = 0;
    IntersectLinePair(x1, y1, x2, y2, ix1, iy1, ix2, iy2, xn, yn, dne);
    if (dne != 1) return false;
    // The tests may snap their point onto an end point: they get copies.
    float xc = xn, yc = yn, onSegment = 0.0f;
    CheckPointOnLine(x1, y1, x2, y2, xc, yc, onSegment);
    if (onSegment != 0.0f) return false;  // nothing to extend
    xc = xn;
    yc = yn;
    float onBoundary = 0.0f;
    CheckPointOnLine(ix1, iy1, ix2, iy2, xc, yc, onBoundary);
    if (onBoundary == 0.0f) return false;
    MoveNearerEnd(x1, y1, x2, y2, xn, yn);
    return true;
}

// Where the crossing lies on a segment, the part with the pick point stays; otherwise the nearer
// end is stretched to it. Both hits are found before either line changes.
bool cTvMath::FilletLines(float& x11, float& y11, float& x12, float& y12, float etx1, float ety1,
                          float& x21, float& y21, float& x22, float& y22, float etx2,
                          float ety2) {
    float xn = 0, yn = 0;
    int16_t dne = 0;
    IntersectLinePair(x11, y11, x12, y12, x21, y21, x22, y22, xn, yn, dne);
    if (dne != 1) return false;  // parallel, degenerate or already joined
    float hit1 = 0.0f, hit2 = 0.0f;
    float xc = xn, yc = yn;
    CheckPointOnLine(x11, y11, x12, y12, xc, yc, hit1);
    xc = xn;
    yc = yn;
    CheckPointOnLine(x21, y21, x22, y22, xc, yc, hit2);
    if (hit1 != 0.0f) MovePickedEnd(0.0f, etx1, ety1, x11, y11, x12, y12, xn, yn);
    else MoveNearerEnd(x11, y11, x12, y12, xn, yn);
    if (hit2 != 0.0f) MovePickedEnd(0.0f, etx2, ety2, x21, y21, x22, y22, xn, yn);
    else MoveNearerEnd(x21, y21, x22, y22, xn, yn);
    return true;
}

bool cTvMath::TrimLines(float wx1, float wy1, float wx2, float wy2, float& x1, float& y1,
                        float& x2, float& y2, float px1, float py1) {
    float xn = 0, yn = 0;
    int16_t dne = 0;
    InterSectLines(wx1, wy1, wx2, wy2, x1, y1, x2, y2, xn, yn, dne);
    if (dne != 2) return false;
    // A crossing at an end of the trimmed line would leave it unchanged or shrink it to a point.
    if (Coincide(xn, yn, x1, y1, NearZero) || Coincide(xn, yn, x2, y2, NearZero)) return false;
    MovePickedEnd(1.0f, px1, py1, x1, y1, x2, y2, xn, yn);
    return true;
}

// On success the inputs are overwritten with an arc around the crossing: xa1, ya1 and xa2, ya2 are
// its ends, xb1, yb1 its centre and xb2 its radius, the pick's distance from the centre. With ok 0
// they stay as they were.
void cTvMath::Angle2Lines(float px, float py, float& xa1, float& ya1, float& xa2, float& ya2,
                          float& xb1, float& yb1, float& xb2, float yb2, float& Angle,
                          float& ok) {
    ok = 0.0f;
    float angle1 = 0, angle2 = 0;
    LineAngle(xa1, ya1, xa2, ya2, angle1);
    LineAngle(xb1, yb1, xb2, yb2, angle2);
    if (NearZero(angle1 - angle2) == 1.0f) return;  // one direction
    float xn = 0, yn = 0;
    int16_t dne = 0;
    InterSectLines(xa1, ya1, xa2, ya2, xb1, yb1, xb2, yb2, xn, yn, dne);
    // Parallel lines of opposite direction differ by 180 in the test above and end here.
    if (dne == 0) return;
    // The far ends: the end of each line that is not the intersection.
    const bool a1AtX = SamePointFlag(xa1, ya1, xn, yn) == 1.0f;
    const bool b1AtX = SamePointFlag(xb1, yb1, xn, yn) == 1.0f;
    float angA = 0, angB = 0, angP = 0;
    LineAngle(a1AtX ? xa2 : xa1, a1AtX ? ya2 : ya1, xn, yn, angA);
    LineAngle(b1AtX ? xb2 : xb1, b1AtX ? yb2 : yb1, xn, yn, angB);
    LineAngle(px, py, xn, yn, angP);
    if (angA > angB) ExchangeValues(angA, angB);
    ok = 1.0f;
    // With directions 30 and 120, a pick at 60 gives 90 and a pick at 200 gives 270.
    if (angA <= angP && angP <= angB) Angle = angB - angA;
    else Angle = 360.0f - (angB - angA);
    float r = 0;
    Distance(px, py, xn, yn, r);
    const double R = r;
    xa1 = ToSingle(xn + R * FnCos(angA));
    ya1 = ToSingle(yn + R * FnSin(angA));
    xa2 = ToSingle(xn + R * FnCos(angB));
    ya2 = ToSingle(yn + R * FnSin(angB));
    xb1 = xn;
    yb1 = yn;
    xb2 = r;
}
