/*
 * Holds an affine map, x' = a11 * x + a12 * y + tx and y' = a21 * x + a22 * y + ty, plus an
 * optional projection that comes after it. Scale, Rotate, Multiply and Invert work on the
 * coefficients alone. The matrix keeps its own clone of a projection, so the caller's object may
 * go away after SetProjection.
 */
#include "core/geometry/CTransMatrix.h"

#include <cmath>

namespace {

// Below this a coefficient or determinant counts as zero.
constexpr double kSingular = 0.01;

}  // namespace

// The clone keeps the two matrices independent. If the projection holds a matrix with a projection
// of its own, that one is cloned too.
CTransMatrix::CTransMatrix(const CTransMatrix& other)
    : a11(other.a11), a12(other.a12), a21(other.a21), a22(other.a22), tx(other.tx), ty(other.ty)
{
    if (other.m_pProjection)
        m_pProjection = other.m_pProjection->Clone();
}

CTransMatrix& CTransMatrix::operator=(const CTransMatrix& other)
{
    if (this == &other)
        return *this;
    a11 = other.a11;
    a12 = other.a12;
    a21 = other.a21;
    a22 = other.a22;
    tx = other.tx;
    ty = other.ty;
    if (other.m_pProjection)
        m_pProjection = other.m_pProjection->Clone();
    return *this;
}

CTransMatrix::~CTransMatrix() = default;

// Resets the coefficients only; a projection stays attached.
void CTransMatrix::SetIdentity()
{
    a11 = 1.0f;
    a12 = 0.0f;
    a21 = 0.0f;
    a22 = 1.0f;
    tx = 0.0f;
    ty = 0.0f;
}

// Scales the columns, so the scaling acts before the existing map and the translation stays as it
// is.
void CTransMatrix::Scale(float sx, float sy)
{
    a11 *= sx;
    a21 *= sx;
    a12 *= sy;
    a22 *= sy;
}

// Also acts before the existing map. Starting from identity, a quarter turn gives a12 = -1 and a21
// = 1, which takes (1, 0) to (0, 1).
void CTransMatrix::Rotate(double angle)
{
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    const float n11 = static_cast<float>(c * a11 + s * a12);
    const float n12 = static_cast<float>(c * a12 - s * a11);
    const float n21 = static_cast<float>(c * a21 + s * a22);
    const float n22 = static_cast<float>(c * a22 - s * a21);
    a11 = n11;
    a12 = n12;
    a21 = n21;
    a22 = n22;
}

CTransMatrix CTransMatrix::Multiply(const CTransMatrix& b) const
{
    // The product applies b first, then this matrix. Starting from a copy carries over this
    // matrix's projection; that of b is not used.
    CTransMatrix p(*this);
    p.a11 = a11 * b.a11 + a12 * b.a21;
    p.a12 = a11 * b.a12 + a12 * b.a22;
    p.a21 = a21 * b.a11 + a22 * b.a21;
    p.a22 = a21 * b.a12 + a22 * b.a22;
    p.tx = a11 * b.tx + a12 * b.ty + tx;
    p.ty = a21 * b.tx + a22 * b.ty + ty;
    return p;
}

// Scale 2 with tx = 10 becomes scale 0.5 with tx = -5: 3 maps to 16 and back to 3. A determinant
// below 0.01 in size leaves the matrix unchanged, and the caller gets no sign of it.
CTransMatrix& CTransMatrix::Invert()
{
    const float det = a11 * a22 - a21 * a12;
    if (std::fabs(det) < kSingular)
        return *this;
    if (std::fabs(a21) < kSingular && std::fabs(a11) < kSingular)
        return *this;
    // All six are computed before any is written.
    const float n11 = a22 / det;
    const float n12 = -a12 / det;
    const float n21 = -a21 / det;
    const float n22 = a11 / det;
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

// Leaves out the translation, since a vector has no position, but does run through the projection.
void CTransMatrix::TransformVector(CPointF& v) const
{
    const float nx = a11 * v.x + a12 * v.y;
    const float ny = a21 * v.x + a22 * v.y;
    v.x = nx;
    v.y = ny;
    if (m_pProjection)
        m_pProjection->Project(v);
}

// Changes the direction and restores the original length, so scaling in the matrix has no effect
// on the size of the result.
void CTransMatrix::TransformDirection(CPointF& v) const
{
    const float len = v.Length();
    if (len == 0.0f)
        return;
    v.Normalize();
    TransformVector(v);
    v.Normalize();
    v = v * len;
}

// The factors are the lengths of the columns, signed by the diagonal. A half turn therefore gives
// -1 and -1, just like mirroring both axes.
void CTransMatrix::GetScaleFactors(float& sx, float& sy) const
{
    sx = std::sqrt(a11 * a11 + a21 * a21);
    if (a11 < 0.0f)
        sx = -sx;
    sy = std::sqrt(a12 * a12 + a22 * a22);
    if (a22 < 0.0f)
        sy = -sy;
}

void CTransMatrix::SetProjection(const PProjection* p)
{
    if (p) {
        m_pProjection = p->Clone();
        return;
    }
    // Ownership passes to whoever holds the pointer from GetProjection.
    (void)m_pProjection.release();
}

// Requires a projection to be set, as the pointer is used without a test.
void CTransMatrix::ApplyProjection(float& x, float& y) const
{
    CPointF p(x, y);
    m_pProjection->Project(p);
    x = p.x;
    y = p.y;
}
