/*
 * Resets, scales and inverts the affine map in place.
 */
#include "core/graphics/CTransMatrix.h"

#include <cmath>

namespace {

// Below this a coefficient or determinant counts as zero.
constexpr double kSingular = 0.01;

}  // namespace

void CTransMatrix::SetIdentity()
{
    a11 = 1.0f;
    a12 = 0.0f;
    a21 = 0.0f;
    a22 = 1.0f;
    tx = 0.0f;
    ty = 0.0f;
}

void CTransMatrix::Scale(float sx, float sy)
{
    a11 *= sx;
    a21 *= sx;
    a12 *= sy;
    a22 *= sy;
}

CTransMatrix& CTransMatrix::Invert()
{
    const float det = a11 * a22 - a21 * a12;
    if (std::fabs(det) < kSingular)
        return *this;
    // A large a22 can lift the determinant past the first test: a11 = 0.005, a22 = 10 and zeros
    // elsewhere give 0.05, yet stop here.
    if (std::fabs(a21) < kSingular && std::fabs(a11) < kSingular)
        return *this;
    // All six are computed before any is written.
    const float n11 = a22 / det;
    const float n12 = -a12 / det;
    const float n21 = -a21 / det;
    const float n22 = a11 / det;
    // The old shift is undone in input coordinates: a uniform scale of 2 with tx = 6 gives -3.
    const float ntx = (a12 * ty - a22 * tx) / det;
    const float nty = (a21 * tx - a11 * ty) / det;
    a11 = n11;
    a12 = n12;
    a21 = n21;
    a22 = n22;
    tx = ntx;
    ty = nty;
    return *this;
}
