#pragma once
#include "core/geometry/CPointF.h"
#include "core/geometry/PProjection.h"

#include <memory>

// 2-D affine transform: x' = a11·x + a12·y + tx, y' = a21·x + a22·y + ty, all in
// single precision, optionally followed by a projection it owns. A new transform
// is the identity without projection. Equality ignores the projection.
struct CTransMatrix {
    float a11 = 1.0f;
    float a12 = 0.0f;
    float a21 = 0.0f;
    float a22 = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    CTransMatrix() = default;
    CTransMatrix(float c11, float c12, float c21, float c22, float ctx, float cty)
        : a11(c11), a12(c12), a21(c21), a22(c22), tx(ctx), ty(cty)
    {
    }
    // Takes a clone of the source's projection.
    CTransMatrix(const CTransMatrix& other);
    // Copies the coefficients; a source projection replaces the target's by a
    // clone, a source without one leaves the target's in place.
    CTransMatrix& operator=(const CTransMatrix& other);
    ~CTransMatrix();

    // The projection stays.
    void SetIdentity();

    // Scales the point before the existing map; the translation stays.
    void Scale(float sx, float sy);
    // Rotates the point (radians) before the existing map.
    void Rotate(double angle);
    // Shifts after the existing map, in output coordinates.
    void Translate(float dx, float dy)
    {
        tx += dx;
        ty += dy;
    }
    void TranslateBy(const CPointF& d) { Translate(d.x, d.y); }

    // this ∘ b: the result maps p to this(b(p)). It carries a clone of this
    // transform's projection; a projection of b is not part of the product.
    CTransMatrix Multiply(const CTransMatrix& b) const;

    // Inverts in place. A near-singular transform (|det| < 0.01, or both a11 and
    // a21 below 0.01 in magnitude) is left unchanged. The projection is untouched.
    CTransMatrix& Invert();

    // Maps a point in place: affine map, then the projection if any.
    void TransformXY(float& x, float& y) const
    {
        const float nx = a11 * x + a12 * y + tx;
        const float ny = a21 * x + a22 * y + ty;
        x = nx;
        y = ny;
        if (m_pProjection)
            ApplyProjection(x, y);
    }
    void Transform(CPointF& p) const { TransformXY(p.x, p.y); }
    // Linear part only, then the projection if any.
    void TransformVector(CPointF& v) const;
    // Turns v as the transform does and keeps its length; a zero vector stays zero.
    void TransformDirection(CPointF& v) const;

    void GetScaleFactors(float& sx, float& sy) const;

    // Non-null: replaces the attached projection by a clone of p.
    // Null: detaches the projection without destroying it; from then on it belongs
    // to whoever took it with GetProjection (use TakeProjection to get it owned).
    void SetProjection(const PProjection* p);
    // The attached projection, still owned by the transform.
    PProjection* GetProjection() const { return m_pProjection.get(); }
    // Detaches the projection and hands it to the caller.
    std::unique_ptr<PProjection> TakeProjection() { return std::move(m_pProjection); }

    // Exact comparison of the six coefficients.
    friend bool operator==(const CTransMatrix& a, const CTransMatrix& b)
    {
        return a.a11 == b.a11 && a.a12 == b.a12 && a.a21 == b.a21 && a.a22 == b.a22 &&
               a.tx == b.tx && a.ty == b.ty;
    }
    friend bool operator!=(const CTransMatrix& a, const CTransMatrix& b) { return !(a == b); }

private:
    void ApplyProjection(float& x, float& y) const;

    std::unique_ptr<PProjection> m_pProjection;
};
