/*
 * Small value types for points and vectors, shared by the matrix and the projections. Operators
 * work component by component and return new values; only the compound assignments, Set and
 * Normalize change the object itself.
 */
#pragma once
#include <cmath>

// 2-D point and vector, single precision.
struct CPointF {
    float x = 0.0f;
    float y = 0.0f;

    CPointF() = default;
    CPointF(float px, float py) : x(px), y(py) {}

    void Set(float px, float py)
    {
        x = px;
        y = py;
    }

    CPointF& operator+=(const CPointF& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    CPointF& operator-=(const CPointF& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    CPointF operator+(const CPointF& o) const { return {x + o.x, y + o.y}; }
    CPointF operator-(const CPointF& o) const { return {x - o.x, y - o.y}; }
    CPointF operator-() const { return {-x, -y}; }
    CPointF operator*(float f) const { return {x * f, y * f}; }
    // Scales each axis by its own factor and is not a dot product: (2, 3) * (4, 5) gives (8, 15).
    CPointF operator*(const CPointF& o) const { return {x * o.x, y * o.y}; }
    // There is no test for zero: a zero component in o gives infinity or NaN on that axis.
    CPointF operator/(const CPointF& o) const { return {x / o.x, y / o.y}; }
    // Exact comparison without tolerance, so results reached by different calculations may differ
    // in the last bit, and a NaN is unequal even to itself.
    bool operator==(const CPointF& o) const { return x == o.x && y == o.y; }

    float Length() const { return std::sqrt(x * x + y * y); }
    // A zero vector stays zero instead of turning into NaN.
    void Normalize()
    {
        // (3, 4) has length 5 and becomes (0.6, 0.8). Squares that overflow make the length
        // infinite, and such a vector is left unchanged.
        const float len = Length();
        if (len == 0.0f || !std::isfinite(len))
            return;
        x /= len;
        y /= len;
    }
};

// 3-D vector of the projections.
struct CPoint3F {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    CPoint3F() = default;
    CPoint3F(float px, float py, float pz) : x(px), y(py), z(pz) {}

    void Set(float px, float py, float pz)
    {
        x = px;
        y = py;
        z = pz;
    }
    CPoint3F operator*(const CPoint3F& o) const { return {x * o.x, y * o.y, z * o.z}; }
    // As in 2-D, zero divisors are not caught.
    CPoint3F operator/(const CPoint3F& o) const { return {x / o.x, y / o.y, z / o.z}; }
    bool operator==(const CPoint3F& o) const { return x == o.x && y == o.y && z == o.z; }

    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // A zero vector stays zero.
    void Normalize()
    {
        const float len = Length();
        if (len == 0.0f || !std::isfinite(len))
            return;
        x /= len;
        y /= len;
        z /= len;
    }
};
