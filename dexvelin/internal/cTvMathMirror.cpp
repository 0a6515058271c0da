#include <cmath>

#include "dexvelin/internal/Numbers.h"
#include "dexvelin/internal/cTvMath.h"

using qx::dexvelin::ToSingle;

bool cTvMath::Mirror2dMat(float mirx1, float miry1, float mirx2, float miry2, int16_t& done,
                          FloatMatrix& mat2d) {
    done = 0;
    FloatMatrix S(3, 3), T1(3, 3), T2(3, 3), R1(3, 3), R2(3, 3);
    MATidn(S);
    MATidn(T1);
    MATidn(T2);
    float A = 0, B = 0, C = 0;
    LineEquation(mirx1, miry1, mirx2, miry2, A, B, C);
    if (std::fabs(A) + std::fabs(B) == 0.0f) return false;  // no line through one point
    // The angle that turns the mirror line parallel to the x axis.
    const float a = B != 0.0f ? -FnArcTan(ToSingle(-static_cast<double>(A) / B)) : -90.0f;

    // Move the point where the line meets the x axis (else the y axis) to the origin.
    float xn = 0, yn = 0;
    int16_t dne = 0;
    InterSectLines(mirx1, miry1, mirx2, miry2, 1, 0, 2, 0, xn, yn, dne);
    if (dne != 0) {
        if (a != 0.0f) S(2, 2) = -1.0f;
        else S(1, 1) = -1.0f;
    } else {
        InterSectLines(mirx1, miry1, mirx2, miry2, 0, 1, 0, 2, xn, yn, dne);
        if (dne == 0) return false;
        if (a != 0.0f) S(1, 1) = -1.0f;
        else S(2, 2) = -1.0f;
    }
    T1(3, 1) = -xn;
    T1(3, 2) = -yn;
    T2(3, 1) = xn;
    T2(3, 2) = yn;
    const float c = FnCos(a);
    const float s = FnSin(a);
    R1(1, 1) = c;
    R1(1, 2) = s;
    R1(2, 1) = -s;
    R1(2, 2) = c;
    R1(3, 3) = 1.0f;
    R2(1, 1) = c;
    R2(1, 2) = -s;
    R2(2, 1) = s;
    R2(2, 2) = c;
    R2(3, 3) = 1.0f;
    // mat2d = T1 x R1 x S x R2 x T2: move, turn onto the x axis, reflect, turn back, move back.
    MATmul(T1, R1, done);
    MATputRes(T1, done);
    MATmul(T1, S, done);
    MATputRes(T1, done);
    MATmul(T1, R2, done);
    MATputRes(T1, done);
    MATmul(T1, T2, done);
    MATputRes(mat2d, done);
    return done != 0;
}
