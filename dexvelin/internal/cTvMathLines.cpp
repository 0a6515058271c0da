/*
 * Supplies the 2D geometry of single lines and circles: coefficients, distances, directions,
 * perpendicular feet, offsets, tangent and quadrant points. The longer formulas run in double and
 * are narrowed with ToSingle at the end. Near-vertical and near-horizontal lines are split off
 * before the slope formulas, which would divide by nearly zero. In the tangent and quadrant
 * searches NewX, NewY comes in as the point that picks among the solutions and goes out as the
 * result.
 */
#include <array>
#include <cmath>

#include "dexvelin/internal/Numbers.h"
#include "dexvelin/internal/cTvMath.h"

using qx::dexvelin::Divide;
using qx::dexvelin::ToSingle;

namespace {

// Exactly 0 gives 0, so OffsetLinePoint does not shift along an axis where the point and its foot
// agree.
float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

}  // namespace

// A * x + B * y + C = 0 holds for both points: (1,2)-(4,6) gives A = -4, B = 3, C = -2, and for
// the second point -16 + 18 - 2 = 0. Equal points give A = B = 0.
void cTvMath::LineCoefficients(float x1, float y1, float x2, float y2, double& A, double& B,
                               double& C) {
    A = static_cast<double>(y1) - y2;
    B = static_cast<double>(x2) - x1;
    C = -static_cast<double>(x1) * A - static_cast<double>(y1) * B;
}

void cTvMath::LineEquation(float x1, float y1, float x2, float y2, float& A, float& B, float& C) {
    double a = 0;
    double b = 0;
    double c = 0;
    LineCoefficients(x1, y1, x2, y2, a, b, c);
    A = ToSingle(a);
    B = ToSingle(b);
    C = ToSingle(c);
}

void cTvMath::Distance(float x1, float y1, float x2, float y2, float& d) {
    double dd = 0;
    DistanceDbl(x1, y1, x2, y2, dd);
    d = ToSingle(dd);
}

void cTvMath::DistanceDbl(float x1, float y1, float x2, float y2, double& d) {
    const double dx = static_cast<double>(x1) - x2;
    const double dy = static_cast<double>(y1) - y2;
    d = std::sqrt(dx * dx + dy * dy);
}

void cTvMath::LineCenter(float x1m, float y1m, float x2m, float y2m, float& xb, float& yb) {
    if (x1m == x2m && y1m == y2m) {
        xb = x1m;
        yb = y1m;
        return;
    }
    float xmin = x1m, ymin = y1m, xmax = x2m, ymax = y2m;
    OrderBox(xmin, ymin, xmax, ymax);
    xb = xmin + (xmax - xmin) / 2.0f;
    yb = ymin + (ymax - ymin) / 2.0f;
}

// Direction from (xc, yc) to (x, y) in degrees, counterclockwise with y up; equal points give 0.
// For (-1,1) seen from (0,0) the ratio is -1, t is 45 and the result is 180 - 45 = 135.
void cTvMath::LineAngle(float x, float y, float xc, float yc, float& Angle) {
    if (xc == x && yc == y) {
        Angle = 0.0f;
    } else if (NearZero(xc - x) == 1.0f) {
        Angle = yc >= y ? 270.0f : 90.0f;
    } else if (NearZero(yc - y) == 1.0f) {
        Angle = xc < x ? 0.0f : 180.0f;
    } else {
        const float ratio = ToSingle(static_cast<double>(yc - y) / static_cast<double>(xc - x));
        const float t = std::fabs(FnArcTan(ratio));
        if (x >= xc && y >= yc) Angle = t;
        else if (x < xc && y >= yc) Angle = 180.0f - t;
        else if (x < xc && y < yc) Angle = 180.0f + t;
        else Angle = 360.0f - t;
    }
}

// Finds the foot of the perpendicular on the endless line, so it may lie beyond the ends.
void cTvMath::VertFromPointToLine(float x0, float y0, float x1, float y1, float x2, float y2,
                                  float& xp, float& yp) {
    if (x1 == x2 && y1 == y2) {
        xp = x1;
        yp = y1;
    } else if (NearZero(x1 - x2) == 1.0f) {
        xp = x1;
        yp = y0;
    } else if (NearZero(y1 - y2) == 1.0f) {
        xp = x0;
        yp = y1;
    } else {
        const double X0 = x0, Y0 = y0, X1 = x1, Y1 = y1, X2 = x2, Y2 = y2;
        // The line is x = g * y - k and the perpendicular x = X0 + m * (Y0 - y); setting them
        // equal gives y = s / (m + g). m and g are reciprocals with the same sign, so they cannot
        // cancel. For (0,2) and the line (0,0)-(2,2), s = 2 and the foot is (1,1).
        const double m = (Y1 - Y2) / (X1 - X2);
        const double g = (X1 - X2) / (Y1 - Y2);
        const double k = (Y2 * X1 - Y1 * X2) / (Y1 - Y2);
        const double s = Y0 * m + k + X0;
        yp = ToSingle(Divide(s, m + g));
        xp = ToSingle(X0 + Y0 * m - s / (1.0 + g * g));
    }
}

// Gives the size of the x and y shift; OffsetLinePoint adds the side. (0,0)-(4,3) with OffsetD 10
// has slope 0.75, sine 0.6 and cosine 0.8, hence (6, 8).
void cTvMath::ParallelFromDistance(float x1, float y1, float x2, float y2, float OffsetD,
                                   float& PdistX, float& PdistY) {
    PdistX = 0.0f;
    PdistY = 0.0f;
    if (NearZero(x1 - x2) == 1.0f) {
        PdistX = OffsetD;
        return;
    }
    if (NearZero(y1 - y2) == 1.0f) {
        PdistY = OffsetD;
        return;
    }
    float A = 0, B = 0, C = 0;
    LineEquation(x1, y1, x2, y2, A, B, C);
    if (std::fabs(A) + std::fabs(B) == 0.0f) return;
    float a = 90.0f;
    if (B != 0.0f) a = FnArcTan(ToSingle(-static_cast<double>(A) / B));
    a = std::fabs(a);
    PdistX = ToSingle(static_cast<double>(FnSin(a)) * OffsetD);
    PdistY = ToSingle(static_cast<double>(FnCos(a)) * OffsetD);
}

// The result is a shift, not a point. For the line (0,0)-(4,3), OffsetD 10 and the point (0,5),
// the foot is (2.4,1.8), so the shift is (-6, 8), towards the point.
void cTvMath::OffsetLinePoint(float x1, float y1, float x2, float y2, float OffsetD, float x1dist,
                              float y1dist, float& x1d, float& y1d) {
    float px = 0, py = 0;
    ParallelFromDistance(x1, y1, x2, y2, OffsetD, px, py);
    float xf = 0, yf = 0;
    VertFromPointToLine(x1dist, y1dist, x1, y1, x2, y2, xf, yf);
    x1d = Sign(x1dist - xf) * px;
    y1d = Sign(y1dist - yf) * py;
}

// Adds 1 to ok on a hit and leaves it alone otherwise, so callers must set it first and may sum
// several tests. x0, y0 can be snapped onto an end; pass copies where the exact point is still
// needed.
void cTvMath::CheckPointOnLine(float x1, float y1, float x2, float y2, float& x0, float& y0,
                               float& ok) {
    float xmin = x1, ymin = y1, xmax = x2, ymax = y2;
    OrderBox(xmin, ymin, xmax, ymax);
    if (xmin <= x0 && x0 <= xmax && ymin <= y0 && y0 <= ymax) {
        ok = ok + 1.0f;  // the box alone decides; the point is taken to be on the line
        return;
    }
    if (NearZeroFine(x1 - x0) == 1.0f && NearZeroFine(y1 - y0) == 1.0f) {
        ok = ok + 1.0f;
        x0 = x1;
        y0 = y1;
        return;
    }
    if (NearZeroFine(x2 - x0) == 1.0f && NearZeroFine(y2 - y0) == 1.0f) {
        ok = ok + 1.0f;
        x0 = x2;
        y0 = y2;
        return;
    }
    // Catches a point that rounding put just outside the box, as beside a horizontal line: d1 + d2
    // equals d on the segment and exceeds it elsewhere.
    float d = 0, d1 = 0, d2 = 0;
    Distance(x1, y1, x2, y2, d);
    Distance(x1, y1, x0, y0, d1);
    Distance(x2, y2, x0, y0, d2);
    if (NearZeroFine(d - d1 - d2) == 1.0f) ok = ok + 1.0f;
}

bool cTvMath::CircleFromThreePoints(float x1, float y1, float x2, float y2, float x3, float y3,
                                    float& Xc, float& Yc, float& R) {
    if (SamePointFlag(x1, y1, x2, y2) == 1.0f || SamePointFlag(x1, y1, x3, y3) == 1.0f ||
        SamePointFlag(x3, y3, x2, y2) == 1.0f)
        return false;
    if (NearZero(x1 - x2) == 1.0f && NearZero(x1 - x3) == 1.0f) return false;
    if (NearZero(y1 - y2) == 1.0f && NearZero(y1 - y3) == 1.0f) return false;
    if (NearZero(x1 - x2) == 1.0f) {  // keep x1 - x2 away from zero
        ExchangeValues(x1, x3);
        ExchangeValues(y1, y3);
    }
    const double X1 = x1, Y1 = y1, X2 = x2, Y2 = y2, X3 = x3, Y3 = y3;
    // w is 0 when the points are collinear. (2,0), (0,0), (0,2) give w = -8, u1 = u3 = 4 and the
    // centre (1,1).
    const double w = 2.0 * ((X3 - X2) * (Y1 - Y2) - (X1 - X2) * (Y3 - Y2));
    if (w == 0.0) return false;
    const double D = 2.0 * (X1 - X2);
    if (D == 0.0) return false;
    const double u1 = Y1 * Y1 + (X1 * X1 - X2 * X2) - Y2 * Y2;
    const double u3 = Y3 * Y3 + (X3 * X3 - X2 * X2) - Y2 * Y2;
    const double yc = (u1 * (X3 - X2) - u3 * (X1 - X2)) / w;
    const double xc = (u1 - (Y1 - Y2) * 2.0 * yc) / D;
    Yc = ToSingle(yc);
    Xc = ToSingle(xc);
    Distance(x1, y1, Xc, Yc, R);
    return R != 0.0f;
}

void cTvMath::TangetFromPointToCircle(float x, float y, float x0, float y0, float aR, float bR,
                                      float& NewX, float& NewY, int16_t& tangDn) {
    tangDn = 0;
    if (NearZero(aR - bR) != 1.0f) return;  // circles only
    float dP = 0;
    Distance(x, y, x0, y0, dP);
    if (dP < aR) return;  // inside the circle
    if (NearZero(dP - aR) == 1.0f) {
        NewX = x;
        NewY = y;
        tangDn = 1;
        return;
    }
    // Above or below the centre: work with x and y swapped so that dx is not near zero.
    const bool swapped = NearZero(x - x0) == 1.0f;
    if (swapped) {
        ExchangeValues(x, y);
        ExchangeValues(x0, y0);
    }
    const double X = x, Y = y, X0 = x0, Y0 = y0, r = aR;
    const double dx = X - X0;
    const double dy = Y - Y0;
    // The tangent points lie on the polar line dx * (Tx - X0) + dy * (Ty - Y0) = r^2.
    const double K = r * r + X * X0 - X0 * X0 + Y * Y0 - Y0 * Y0;
    // Tx = (K - Ty * dy) / dx, put into the circle equation, gives a quadratic in Ty. From (5,0)
    // to a circle of radius 3 at the origin, K = 9 and c = 3.24 - 9, so Ty is 2.4 or -2.4 and Tx
    // is 1.8.
    const double slope = Divide(dy, dx);
    const double a = slope * slope + 1.0;
    const double b = X0 * 2.0 * dy / dx - 2.0 * dy * K / (dx * dx) - Y0 * 2.0;
    const double Kdx = K / dx;
    const double c = Kdx * Kdx + X0 * X0 + Y0 * Y0 - r * r - K * (X0 * 2.0) / dx;
    double t1 = 0, t2 = 0;
    SolveQuadratic(a, b, c, t1, t2, tangDn);
    if (tangDn != 1) return;
    const float s1 = ToSingle((K - t1 * dy) / dx);
    const float s2 = ToSingle((K - t2 * dy) / dx);
    const float u1 = ToSingle(t1);
    const float u2 = ToSingle(t2);
    // The swap is undone before measuring, because NewX, NewY was not swapped.
    const float T1x = swapped ? u1 : s1, T1y = swapped ? s1 : u1;
    const float T2x = swapped ? u2 : s2, T2y = swapped ? s2 : u2;
    float d1 = 0, d2 = 0;
    Distance(NewX, NewY, T1x, T1y, d1);
    Distance(NewX, NewY, T2x, T2y, d2);
    if (d2 < d1) {
        NewX = T2x;
        NewY = T2y;
    } else {
        NewX = T1x;
        NewY = T1y;
    }
}

void cTvMath::QuadrantFromPointToEllipse(float x, float y, float x0, float y0, float aR, float bR,
                                         float& NewX, float& NewY, int16_t& QuadDn) {
    QuadDn = 0;
    // Seen from the centre the four candidates are equally far, so there is no nearest one to
    // choose.
    if (NearZero(aR - bR) != 1.0f || SamePointFlag(NewX, NewY, x0, y0) == 1.0f) return;
    const std::array<float, 4> qx{x0 - aR, x0 + aR, x0, x0};
    const std::array<float, 4> qy{y0, y0, y0 - aR, y0 + aR};
    std::size_t best = 0;
    float bestDistance = 0;
    Distance(NewX, NewY, qx[0], qy[0], bestDistance);
    for (std::size_t i = 1; i < qx.size(); ++i) {
        float d = 0;
        Distance(NewX, NewY, qx[i], qy[i], d);
        if (d <= bestDistance) {  // on equal distances the later candidate wins
            best = i;
            bestDistance = d;
        }
    }
    NewX = qx[best];
    NewY = qy[best];
    QuadDn = 1;
}
