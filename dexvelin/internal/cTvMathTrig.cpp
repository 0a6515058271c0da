/*
 * Provides trigonometry in degrees, plane and equation solving, and the tolerance tests that other
 * geometry routines use for comparing coordinates. IntersecLineAnd2Planes picks a case by the
 * direction of the line, fills a 2 by 3 system and lets Solve2x2 solve it. Success is reported
 * through flags, so callers must check them before using the outputs.
 */
#include <cmath>

#include "dexvelin/internal/Numbers.h"
#include "dexvelin/internal/cTvMath.h"

using qx::dexvelin::Divide;
using qx::dexvelin::ToSingle;

namespace {

double Radians(double degrees) { return degrees / 180.0 * cTvMath::pi; }

}  // namespace

float cTvMath::FnCos(float A) { return ToSingle(std::cos(Radians(A))); }

float cTvMath::FnSin(float A) { return ToSingle(std::sin(Radians(A))); }

float cTvMath::FnTan(float A) { return ToSingle(std::tan(Radians(A))); }

double cTvMath::FnSinDbl(double A) { return std::sin(Radians(A)); }

double cTvMath::FnCosDbl(double A) { return std::cos(Radians(A)); }

float cTvMath::FnArcTan(float A) {
    // The result lies between -90 and 90 degrees; an input of 1 gives 45.
    return ToSingle(std::atan(static_cast<double>(A)) * 180.0 / pi);
}

float cTvMath::FnArcSin(float A) {
    // Handled apart because the root below would be 0 and the division would fail to give a finite
    // value.
    if (A == 1.0f || A == -1.0f) return A * 90.0f;
    // Values outside the sine range, and NaN excepted, yield 0 instead of an error.
    if (std::fabs(A) >= 1.0f) return 0.0f;
    const double a = A;
    // Uses arcsin a = arctan(a / sqrt(1 - a * a)): 0.5 gives about 0.577 and so 30 degrees.
    const float t = ToSingle(a / std::sqrt(1.0 - a * a));
    return FnArcTan(t);
}

void cTvMath::LineInclination(float x, float y, float Xc, float Yc, float& Angle) {
    LineAngle(x, y, Xc, Yc, Angle);
}

void cTvMath::PlaneEquation(float x1, float y1, float z1, float x2, float y2, float z2, float x3,
                            float y3, float z3, float& A, float& B, float& C, float& d) {
    // Newell's sums.
    const double X1 = x1, Y1 = y1, Z1 = z1, X2 = x2, Y2 = y2, Z2 = z2, X3 = x3, Y3 = y3, Z3 = z3;
    A = ToSingle((Z1 + Z2) * (Y1 - Y2) + (Y2 - Y3) * (Z2 + Z3) + (Z1 + Z3) * (Y3 - Y1));
    B = ToSingle((Z1 - Z2) * (X1 + X2) + (Z2 - Z3) * (X2 + X3) + (Z3 - Z1) * (X1 + X3));
    C = ToSingle((X1 - X2) * (Y1 + Y2) + (X2 - X3) * (Y2 + Y3) + (X3 - X1) * (Y1 + Y3));
    // Divide by the coefficient of smallest magnitude; a zero one blocks those named before it.
    const float a = std::fabs(A), b = std::fabs(B), c = std::fabs(C);
    // Coefficients 2, 4, 8 are divided by 2 and become 1, 2, 4. With 2, 0, 8 the zero rules out A,
    // B itself is zero, and C divides, giving 0.25, 0, 1.
    float divisor = C;
    if (A != 0.0f && !(b < a) && !(c < a)) divisor = A;
    else if (B != 0.0f && !(a < b) && !(c < b)) divisor = B;
    if (divisor != 0.0f) {
        A = ToSingle(static_cast<double>(A) / divisor);
        B = ToSingle(static_cast<double>(B) / divisor);
        C = ToSingle(static_cast<double>(C) / divisor);
    }
    // Chosen so that the first point satisfies Ax + By + Cz + d = 0. The points (0, 0, 1), (1, 0,
    // 1), (0, 1, 1) give C = 1 and d = -1, the plane z = 1.
    d = ToSingle(-(static_cast<double>(B) * y1 + static_cast<double>(A) * x1 +
                   static_cast<double>(C) * z1));
}

// Cramer's rule with the right-hand side in column 3. For x + y = 3 and x - y = 1 the determinant
// is -2, n1 is -4 and n2 is -2, so x = 2 and y = 1. A zero determinant leaves x untouched.
void cTvMath::Solve2x2(const FloatMatrix& A, FloatArray& x, int16_t& nosolve) {
    nosolve = 0;
    const float det =
        ToSingle(static_cast<double>(A(2, 2)) * A(1, 1) - static_cast<double>(A(1, 2)) * A(2, 1));
    if (det == 0.0f) {
        nosolve = 1;
        return;
    }
    const float n1 =
        ToSingle(static_cast<double>(A(2, 2)) * A(1, 3) - static_cast<double>(A(1, 2)) * A(2, 3));
    x[1] = ToSingle(static_cast<double>(n1) / det);
    const float n2 =
        ToSingle(static_cast<double>(A(2, 3)) * A(1, 1) - static_cast<double>(A(1, 3)) * A(2, 1));
    x[2] = ToSingle(static_cast<double>(n2) / det);
}

void cTvMath::IntersecLineAnd2Planes(float A1, float b1, float c1, float d1, float A2, float B2,
                                     float c2, float D2, float x1, float y1, float z1, float x2,
                                     float y2, float z2, float& Xc, float& Yc, float& zc,
                                     int16_t& okd) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float dz = z2 - z1;
    // Stays 0 unless a branch finds a point; the coordinates may be partly written even then.
    okd = 0;
    FloatMatrix M(2, 3);
    FloatArray X;
    X.ReDim(0, 2);
    int16_t nosolve = 0;
    // Column 3 holds the right-hand side, which is why the callers below pass the constant terms
    // negated.
    auto row = [&M](int32_t i, double a, double b, double c) {
        M(i, 1) = ToSingle(a);
        M(i, 2) = ToSingle(b);
        M(i, 3) = ToSingle(c);
    };
    // The coefficients in double, so that every expression below is computed in double.
    const double a1 = A1, e1 = b1, f1 = c1, g1 = d1, a2 = A2, e2 = B2, f2 = c2, g2 = D2;
    const bool fineX = NearZeroFine(dx) == 1.0f;
    const bool fineY = NearZeroFine(dy) == 1.0f;
    const bool fineZ = NearZeroFine(dz) == 1.0f;

    // The line runs along the x axis direction, so y and z are known and plane 2 alone gives x.
    // The next two branches do the same for y and z.
    if (fineZ && fineY && NearZeroFine(A2) != 1.0f) {
        zc = z1;
        Yc = y1;
        Xc = ToSingle(Divide(-(f2 * zc + e2 * Yc + g2), a2));
        okd = 1;
    } else if (fineX && fineZ && NearZeroFine(B2) != 1.0f) {
        Xc = x1;
        zc = z1;
        Yc = ToSingle(Divide(-(a2 * Xc + f2 * zc + g2), e2));
        okd = 1;
    } else if (fineX && fineY && NearZeroFine(c2) != 1.0f) {
        Xc = x1;
        Yc = y1;
        zc = ToSingle(Divide(-(e2 * Yc + a2 * Xc + g2), f2));
        okd = 1;
    } else if (fineZ) {
        // Only z is constant: putting it into both planes leaves two equations in x and y.
        zc = z1;
        row(1, a1, e1, -(zc * f1 + g1));
        row(2, a2, e2, -(f2 * zc + g2));
        Solve2x2(M, X, nosolve);
        if (nosolve == 0) {
            Xc = X[1];
            Yc = X[2];
            okd = 1;
        }
    } else if (fineX) {
        // With x constant, the unknowns are y and z, in that order in X.
        Xc = x1;
        row(1, e1, f1, -(Xc * a1 + g1));
        row(2, e2, f2, -(a2 * Xc + g2));
        Solve2x2(M, X, nosolve);
        if (nosolve == 0) {
            Yc = X[1];
            zc = X[2];
            okd = 1;
        }
    } else if (fineY) {
        // With y constant, X[1] is x and X[2] is z.
        Yc = y1;
        row(1, a1, f1, -(Yc * e1 + g1));
        row(2, a2, f2, -(e2 * Yc + g2));
        Solve2x2(M, X, nosolve);
        if (nosolve == 0) {
            Xc = X[1];
            zc = X[2];
            okd = 1;
        }
    } else {
        // The line in plane 1 as z = o * x + const, put into both planes.
        const float o = ToSingle(Divide(dz, dx));
        // Replacing z by z1 + o * (x - x1) adds o times the z coefficient to the x coefficient and
        // leaves x and y as unknowns.
        row(1, o * f1 + a1, e1, -((z1 - static_cast<double>(o) * x1) * f1 + g1));
        row(2, o * f2 + a2, e2, -((z2 - static_cast<double>(o) * x2) * f2 + g2));
        Solve2x2(M, X, nosolve);
        if (nosolve != 0) return;
        Xc = X[1];
        Yc = X[2];
        // z is computed from each end of the line; the two must agree within the tolerance of
        // NearZeroMid.
        const float m = ToSingle((static_cast<double>(Xc) - x1) * o + z1);
        const float r = ToSingle((static_cast<double>(Xc) - x2) * o + z2);
        if (NearZeroMid(static_cast<double>(m) - r) != 1) return;
        zc = m;
        // The share of the way from point 1 to point 2 must be the same measured along x and along
        // z.
        const double along =
            Divide(static_cast<double>(Xc) - x1, dx) - Divide(static_cast<double>(m) - z1, dz);
        if (NearZeroMid(along) != 1) return;
        okd = 1;
    }
}

float cTvMath::NearZero(double v) {
    // The limit itself does not count as near zero.
    return static_cast<float>(std::fabs(v)) < 0.0001f ? 1.0f : 0.0f;
}

float cTvMath::NearZeroFine(double v) {
    return static_cast<float>(std::fabs(v)) < 0.00001f ? 1.0f : 0.0f;
}

int16_t cTvMath::NearZeroMid(double v) { return std::fabs(v) < 0.0005 ? 1 : 0; }

float cTvMath::SamePointFlag(float x1, float y1, float x2, float y2) {
    // Each axis is compared on its own, so the tolerance area is a square, not a circle.
    return NearZero(x1 - x2) == 1.0f && NearZero(y1 - y2) == 1.0f ? 1.0f : 0.0f;
}

void cTvMath::OrderBox(float& x1, float& y1, float& x2, float& y2) {
    // The axes are swapped independently: (5, 1) and (2, 4) become (2, 1) and (5, 4).
    if (x1 > x2) ExchangeValues(x1, x2);
    if (y1 > y2) ExchangeValues(y1, y2);
}

void cTvMath::SolveQuadratic(double a, double b, double c, double& r1, double& r2, int16_t& flag) {
    flag = 1;
    const double D = b * b - a * 4.0 * c;
    // Without a quadratic term or real roots, flag is 0 and r1 and r2 keep their old values.
    if (a == 0.0 || D < 0.0) {
        flag = 0;
        return;
    }
    // For 1, -3, 2 the discriminant is 1, giving r1 = 2 and r2 = 1; a negative a makes r1 the
    // smaller root.
    r1 = (-b + std::sqrt(D)) / (2.0 * a);
    r2 = (-b - std::sqrt(D)) / (2.0 * a);
}
