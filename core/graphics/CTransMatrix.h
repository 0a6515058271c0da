#pragma once

// 2-D affine transform: x' = a11·x + a12·y + tx, y' = a21·x + a22·y + ty, all in
// single precision. A new transform is the identity.
struct CTransMatrix {
    float a11 = 1.0f;
    float a12 = 0.0f;
    float a21 = 0.0f;
    float a22 = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    void SetIdentity();

    // Scales the point before the existing map; the translation stays.
    void Scale(float sx, float sy);

    // Inverts in place. A near-singular transform (|det| < 0.01, or both a11 and
    // a21 below 0.01 in magnitude) is left unchanged.
    CTransMatrix& Invert();

    // Maps a point in place.
    void TransformXY(float& x, float& y) const
    {
        const float nx = a11 * x + a12 * y + tx;
        const float ny = a21 * x + a22 * y + ty;
        x = nx;
        y = ny;
    }

    // Exact comparison of the six coefficients.
    friend bool operator==(const CTransMatrix& a, const CTransMatrix& b)
    {
        return a.a11 == b.a11 && a.a12 == b.a12 && a.a21 == b.a21 && a.a22 == b.a22 &&
               a.tx == b.tx && a.ty == b.ty;
    }
    friend bool operator!=(const CTransMatrix& a, const CTransMatrix& b) { return !(a == b); }
};
