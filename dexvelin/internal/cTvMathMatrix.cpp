/*
 * Builds 2D and 3D transformation matrices for row vectors and applies the 2D ones to points,
 * radii and angles. Translations therefore sit in the last row, and in a product the left factor
 * acts first. MATmul leaves its product in the shared member ResultMatrix, and MATputRes must
 * follow to copy it out and erase it before the next product. done links the two: 1 for a finished
 * product, -1 for sizes that do not fit, which also blocks later products.
 */
#include "dexvelin/internal/Numbers.h"
#include "dexvelin/internal/cTvMath.h"

using qx::dexvelin::Divide;
using qx::dexvelin::ToSingle;

void cTvMath::MATidn(FloatMatrix& A) {
    const int32_t rows = A.UBound(1);
    const int32_t columns = A.UBound(2);
    for (int32_t i = 1; i <= rows; ++i)
        for (int32_t j = 1; j <= columns; ++j) A(i, j) = i == j ? 1.0f : 0.0f;
}

void cTvMath::MATmul(const FloatMatrix& A, const FloatMatrix& B, int16_t& done) {
    if (done == -1) return;  // an earlier product of the chain did not fit
    done = 0;
    const int32_t rA = A.UBound(1);
    const int32_t cA = A.UBound(2);
    const int32_t rB = B.UBound(1);
    const int32_t cB = B.UBound(2);
    if (cA != rB) {
        done = -1;
        return;
    }
    // The product goes to separate storage, so an operand may also be the target of the following
    // MATputRes, as mat3d is in Perspective3dMat.
    ResultMatrix.ReDim(0, rA, 0, cB);
    for (int32_t i = 1; i <= rA; ++i) {
        for (int32_t j = 1; j <= cB; ++j) {
            float sum = 0.0f;  // each partial sum is stored as a float
            for (int32_t k = 1; k <= cA; ++k)
                sum = ToSingle(static_cast<double>(sum) + static_cast<double>(A(i, k)) * B(k, j));
            ResultMatrix(i, j) = sum;
        }
    }
    done = 1;
}

void cTvMath::MATputRes(FloatMatrix& A, int16_t done) {
    // The destructor empties ResultMatrix on the early return and on an exception too.
    struct EraseAtEnd {
        FloatMatrix& m;
        ~EraseAtEnd() { m.Erase(); }
    } eraseAtEnd{ResultMatrix};
    if (done != 1) return;
    const int32_t rows = ResultMatrix.UBound(1);
    const int32_t columns = ResultMatrix.UBound(2);
    for (int32_t i = 1; i <= rows; ++i)
        for (int32_t j = 1; j <= columns; ++j) A(i, j) = ResultMatrix(i, j);
}

// Scales about (px, py), which stays fixed: with sclx 2 and px 3 the offset is -3, so x = 3 stays
// 3 and x = 5 becomes 7.
bool cTvMath::Scale2dMat(float sclx, float scly, float px, float py, int16_t& done,
                         FloatMatrix& mat2d) {
    MATidn(mat2d);
    mat2d(1, 1) = sclx;
    mat2d(2, 2) = scly;
    mat2d(3, 1) = ToSingle((1.0 - sclx) * px);
    mat2d(3, 2) = ToSingle((1.0 - scly) * py);
    mat2d(3, 3) = 1.0f;
    done = 1;
    return true;
}

bool cTvMath::Move2dMat(float mvx, float mvy, int16_t& done, FloatMatrix& mat2d) {
    MATidn(mat2d);
    mat2d(3, 1) = mvx;
    mat2d(3, 2) = mvy;
    done = 1;
    return true;
}

// Turns by theta degrees about (RotX, RotY), counterclockwise with y up. For 90 about (1,0) row 3
// starts with 1, -1, and (2,0) goes to (1,1).
bool cTvMath::Rot2dMat(float theta, float RotX, float RotY, int16_t& done, FloatMatrix& mat2d) {
    MATidn(mat2d);
    const double c = FnCos(theta);
    const double s = FnSin(theta);
    mat2d(1, 1) = static_cast<float>(c);
    mat2d(1, 2) = static_cast<float>(s);
    mat2d(2, 1) = static_cast<float>(-s);
    mat2d(2, 2) = static_cast<float>(c);
    mat2d(3, 1) = ToSingle(-(c - 1.0) * RotX + s * RotY);
    mat2d(3, 2) = ToSingle(-(c - 1.0) * RotY - s * RotX);
    mat2d(3, 3) = 1.0f;
    done = 1;
    return true;
}

// Shifts x and y in proportion to depth: with alpha 0 and fz 0.5, a point at z = 4 moves by -2 in
// x.
bool cTvMath::Oblique3dMat(float alpha, float fz, int16_t& done, FloatMatrix& mat3d) {
    MATidn(mat3d);
    mat3d(3, 3) = 1.0f;
    mat3d(3, 1) = ToSingle(-static_cast<double>(fz) * FnCos(alpha));
    mat3d(3, 2) = ToSingle(-static_cast<double>(fz) * FnSin(alpha));
    done = 1;
    return true;
}

namespace {

// Rotations about the y and the x axis for row vectors (x, y, z, 1).
void RotationY(cTvMath::FloatMatrix& Ry, float cosine, float sine) {
    // Cells not set here keep their value, so the callers pass newly built matrices.
    Ry(1, 1) = cosine;
    Ry(1, 3) = -sine;
    Ry(2, 2) = 1.0f;
    Ry(3, 1) = sine;
    Ry(3, 3) = cosine;
    Ry(4, 4) = 1.0f;
}

void RotationX(cTvMath::FloatMatrix& Rx, float cosine, float sine) {
    Rx(1, 1) = 1.0f;
    Rx(2, 2) = cosine;
    Rx(2, 3) = sine;
    Rx(3, 2) = -sine;
    Rx(3, 3) = cosine;
    Rx(4, 4) = 1.0f;
}

}  // namespace

// Rotates about y, then about x, then translates, then projects; mat3d must be 4 by 4, as it is
// also the left operand. The last step makes w = 1 - z / zc: with zc 10 and a translated z of 5, w
// is 0.5.
bool cTvMath::Perspective3dMat(float l, float m, float n, float alphax, float alphay, float zc,
                               int16_t& done, FloatMatrix& mat3d) {
    done = 0;
    if (zc == 0.0f) return false;
    FloatMatrix Ry(4, 4), Rx(4, 4), P(4, 4), Tm(4, 4);
    RotationY(Ry, FnCos(alphay), FnSin(alphay));
    RotationX(Rx, FnCos(alphax), FnSin(alphax));
    P(1, 1) = P(2, 2) = P(3, 3) = P(4, 4) = 1.0f;
    P(3, 4) = ToSingle(Divide(-1.0, zc));
    MATidn(Tm);
    Tm(4, 1) = l;
    Tm(4, 2) = m;
    Tm(4, 3) = n;
    MATmul(Ry, Rx, done);
    MATputRes(mat3d, done);
    MATmul(mat3d, Tm, done);
    MATputRes(mat3d, done);
    MATmul(mat3d, P, done);
    MATputRes(mat3d, done);
    return done != 0;
}

bool cTvMath::Axonometric3dMat(float alphax, float alphay, int16_t& done, FloatMatrix& mat3d) {
    FloatMatrix Ry(4, 4), Rx(4, 4);
    done = 0;
    RotationY(Ry, FnCos(alphay), FnSin(alphay));
    RotationX(Rx, FnCos(alphax), FnSin(alphax));
    MATmul(Ry, Rx, done);
    MATputRes(mat3d, done);
    return done != 0;
}

// x and y change only if the product fits; the third component is dropped without a division.
void cTvMath::Transform2xy(float& x, float& y, const FloatMatrix& mat2) {
    FloatMatrix P(1, 3);
    P(1, 1) = x;
    P(1, 2) = y;
    P(1, 3) = 1.0f;
    int16_t done = 0;
    MATmul(P, mat2, done);
    MATputRes(P, done);
    if (done == 1) {
        x = P(1, 1);
        y = P(1, 2);
    }
}

// Measuring between two transformed points cancels the translation. The radius is laid along x, so
// scale factors 2 and 3 turn R = 5 into 10.
float cTvMath::TransformR(float R, const FloatMatrix& mat2) {
    float x0 = 0.0f, y0 = 0.0f;
    float x1 = R, y1 = 0.0f;
    Transform2xy(x0, y0, mat2);
    Transform2xy(x1, y1, mat2);
    float d = 0.0f;
    Distance(x0, y0, x1, y1, d);
    return d;
}

// Transforms a unit vector and reads its direction from the moved origin; a mirror with sclx -1
// turns 30 into 150.
float cTvMath::TransformAngle(float sAngle, const FloatMatrix& mat2) {
    const float L = 1.0f;
    float x0 = 0.0f, y0 = 0.0f;
    float x1 = FnCos(sAngle) * L, y1 = FnSin(sAngle) * L;
    Transform2xy(x0, y0, mat2);
    Transform2xy(x1, y1, mat2);
    float angle = 0.0f;
    LineAngle(x1, y1, x0, y0, angle);
    return angle;
}
